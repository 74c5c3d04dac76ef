/*
 * Drives the cars' system in the bundle's scripts and reads back what it did. CarLine feeds in
 * server lines, PlayerAt and Seat place the local player, and Frames lets engine events and timers
 * run. Sent, Shown and Timers filter the calls and notes recorded by the base fixture, while
 * State, SetCarHealth and ClockTimers go through test functions on the script side.
 */
#include "tests/sharedworld/world_vehicles_fixture.h"

#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"

namespace SharedWorld {

void WorldVehicles::SetUp() {
    // Set before the base SetUp runs, so that the extra script folder is already in place during
    // it.
    moreProbes_ = {"tests/sharedworld/probes"};
    RemoteSync::SetUp();
    Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(true));
}

Engine::Handle<Engine::IScriptable> WorldVehicles::Cars() {
    return Engine::FindScriptableSystem(Engine::CName("Vantorel.Network.Managers.VantorelWorldVehicles"));
}

// With netId "42", flags 3 (locked and keyed) and kind "car" the line is "WV|42|7|PL-42|3|car||3".
void WorldVehicles::CarLine(const std::string& netId, int flags, const std::string& kind) {
    Line("WV|" + netId + "|7|PL-" + netId + "|" + std::to_string(flags) + "|" + kind + "||3");
}

std::vector<std::string> WorldVehicles::Sent() {
    std::vector<std::string> lines;
    for (const nlohmann::json& payload : FirstArguments("NetworkGameSystem.SendCharacterPacket")) {
        std::string line = payload.get<std::string>();
        if (line.rfind("CMD|", 0) == 0) lines.push_back(line.substr(4));
    }
    return lines;
}

// Each matching note replaces the one before, so the last one wins. "notify Locked 3.0" gives
// "Locked", but "notify Locked 5.0" gives "Locked 5.0", so a wrong duration shows up in a
// comparison.
std::string WorldVehicles::Shown() {
    std::string shown;
    for (const std::string& note : Notes()) {
        if (note.rfind("notify ", 0) == 0) shown = note.substr(7);
    }
    const std::string seconds = " 3.0";
    bool forThreeSeconds = shown.size() > seconds.size() && shown.compare(shown.size() - seconds.size(), seconds.size(), seconds) == 0;
    return forThreeSeconds ? shown.substr(0, shown.size() - seconds.size()) : shown;
}

std::string WorldVehicles::State(const std::string& netId) {
    return CallGlobal<Engine::String>("Vantorel.Tests.Cars.TestCarState", Engine::String(netId)).c_str();
}

void WorldVehicles::PlayerAt(Engine::Vector4 at) {
    Engine::LocalPlayer()->SetWorldPosition(at);
}

// The handle must hold a car, since its network id is read at once. Two frames are run because the
// mounting event comes a frame after the mount.
void WorldVehicles::Seat(const Engine::Handle<Engine::Entity>& car, const char* seat) {
    CallMethodVoid(Cars(), "MountLocal", Engine::String(car->networkId), Engine::CName(seat), 0, 0);
    Frames(2, 0.016);
}

void WorldVehicles::Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
        Engine::BeginFrame(dt);
        Engine::StepWorld(static_cast<float>(dt));
    }
}

void WorldVehicles::ClockTimers() { CallGlobalVoid("Vantorel.Tests.Cars.TestClockTimers", true); }

Engine::Handle<Engine::Entity> WorldVehicles::SeatedIn() {
    std::optional<Engine::SeatTaken> seat = Engine::SeatOf(*Engine::LocalPlayer().Get());
    // An empty handle means the player sits in no vehicle.
    return seat ? Engine::FindWorldEntity(seat->vehicle) : Engine::Handle<Engine::Entity>();
}

std::vector<float> WorldVehicles::Timers() {
    std::vector<float> delays;
    // The delay is the second argument of the recorded call.
    for (const ScriptVM::RecordedCall& call : CallsOf("NetworkGameSystem.RunLater")) delays.push_back(call.arguments[1].get<float>());
    return delays;
}

float WorldVehicles::CarHealth(const Engine::Handle<Engine::Entity>& car) {
    return Engine::StatPoolPercent(car->entityId, Engine::StatPool::Health);
}

void WorldVehicles::SetCarHealth(const Engine::Handle<Engine::Entity>& car, float percent) {
    CallGlobalVoid("Vantorel.Tests.Cars.TestSetCarHealth", Engine::String(car->networkId), percent);
}

}  // namespace SharedWorld
