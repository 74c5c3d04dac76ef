/*
 * Drives the script test bench from C++. A line handed to the bench goes into the scripts as a
 * character packet, frames are then stepped by hand, and what came of it is read back from one
 * shared record of logs and probe notes. Since that record keeps growing until it is cleared, a
 * test clears it before the line it wants to judge. Positions and headings are read from the
 * engine's local player, so they show what the scripts really did to him.
 */
#include "tests/thirdperson/bench_fixture.h"

#include <optional>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/rotations.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"

namespace ThirdPerson {

void BenchScripts::SetUp() {
    moreProbes_ = {"tests/thirdperson/probes/bench"};
    RemoteSync::SetUp();
    SetKnob("test_bench", 1);
    Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(true));
    PlayerAt({0, 0, 0, 1});
    // Drops what the set-up itself logged and noted, so a test starts on an empty record.
    Recording().Clear();
}

void BenchScripts::Bench(const std::string& line) { CallNetVoid("OnCharacterPacket", Engine::String("TEST|" + line)); }

void BenchScripts::Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
        // The bench steps first, so a move it makes is already in place when the engine's frame
        // and the world's step follow.
        CallMethodVoid(BenchSystem(), "OnFrame", static_cast<float>(dt));
        Engine::BeginFrame(dt);
        Engine::StepWorld(static_cast<float>(dt));
    }
}

std::vector<std::string> BenchScripts::BenchLogs() {
    std::vector<std::string> lines;
    const std::string tag = "[bench] ";
    for (const std::string& line : Logs()) {
        // "[bench] TEST|tpp" comes back as "TEST|tpp"; lines without the tag are left out.
        if (line.starts_with(tag)) lines.push_back(line.substr(tag.size()));
    }
    return lines;
}

std::vector<std::string> BenchScripts::TraceLogs() {
    std::vector<std::string> lines;
    for (const std::string& line : Logs()) {
        if (line.starts_with("[trace] ")) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> BenchScripts::Reached() {
    std::vector<std::string> notes;
    for (const std::string& note : Notes()) {
        // Notes that begin with "bench " are skipped, which leaves those of the other systems.
        if (!note.starts_with("bench ")) notes.push_back(note);
    }
    return notes;
}

void BenchScripts::ExpectReached(const std::string& line, const std::vector<std::string>& reached) {
    // The record is cleared before the line and not after it, so a caller can still read the logs
    // of this line.
    Recording().Clear();
    Bench(line);
    EXPECT_EQ(Reached(), reached) << line;
}

void BenchScripts::PlayerAt(Engine::Vector4 at, float yaw) {
    Engine::Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    player->SetWorldPosition(at);
    player->SetWorldOrientation(Engine::ToQuaternion({0, 0, yaw}));
}

Engine::Vector4 BenchScripts::PlayerPosition() { return Engine::LocalPlayer()->WorldPosition(); }

float BenchScripts::PlayerYaw() { return Engine::QuaternionToEulerAngles(Engine::LocalPlayer()->WorldOrientation()).Yaw; }

Engine::Handle<Engine::Entity> BenchScripts::ServerCar(const std::string& netId, Engine::Vector4 at) {
    Engine::Handle<Engine::Entity> car = SpawnCar(netId, at);
    Line("WV|" + netId + "|7|PL-" + netId + "|2|owned||3");
    return car;
}

void BenchScripts::SeatPlayer(const Engine::Handle<Engine::Entity>& car, const char* seat) {
    // A failed ASSERT in a helper leaves the helper alone; the calling test runs on with the
    // player unseated.
    ASSERT_TRUE(Engine::SeatCharacter(Engine::Handle<Engine::Entity>(Engine::LocalPlayer().Get()), car->entityId, Engine::CName(seat)));
}

std::string BenchScripts::SeatedIn() {
    std::optional<Engine::SeatTaken> seat = Engine::SeatOf(*Engine::LocalPlayer().Get());
    if (!seat) return "";
    Engine::Handle<Engine::Entity> car = Engine::FindWorldEntity(seat->vehicle);
    // Gives the network id and the seat, as in "12 seat_front_left". An unseated player gives "",
    // and a seat whose car is not in the world gives "?" for the id.
    return (car ? car->networkId : std::string("?")) + " " + seat->seat;
}

Engine::Handle<Engine::IScriptable> BenchScripts::BenchSystem() {
    return Engine::FindScriptableSystem(Engine::CName("Vantorel.Network.Managers.VantorelTestBench"));
}

}  // namespace ThirdPerson
