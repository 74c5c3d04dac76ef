/*
 * Stages the world for the lock and speedometer tests: a car is spawned under its network id, the
 * world moves one frame, and then the server's line for the car reaches the scripts. Sending
 * another line for the same id changes its lock, key or kind without a new car. Seating needs a
 * car already standing in the world, and the focus requests are read back from the recorded script
 * calls.
 */
#include "tests/cars/lock_fixture.h"

#include "platform/engine/game_world.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_natives.h"

namespace Cars {

// Hides the base's static set-up, so it has to call it first.
void LockSuite::SetUpTestSuite() {
    CarsSuite::SetUpTestSuite();
    RemoteCopies::AddRemoteLookups();
}

Engine::Handle<Engine::Entity> LockSuite::Car(const std::string& netId, Engine::Vector4 at, int flags, const std::string& kind, int uid) {
    Engine::Handle<Engine::Entity> car =
        Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), at, {0, 0, 0, 1}, netId);
    Engine::StepWorld(0.016f);
    CarLine(netId, flags, kind, uid);
    return car;
}

void LockSuite::CarLine(const std::string& netId, int flags, const std::string& kind, int uid) {
    // For id 601 with flags 3 the line is "WV|601|7|NC-601|3|owned|", the plate being made from
    // the id.
    Bundle().CallNetVoid("OnSyncPacket", Engine::String("WV|" + netId + "|" + std::to_string(uid) + "|NC-" + netId + "|" +
                                                        std::to_string(flags) + "|" + kind + "|"));
}

void LockSuite::Seat(const Engine::Handle<Engine::Entity>& car, const char* seat) {
    ASSERT_TRUE(Engine::SeatCharacter(Engine::Handle<Engine::Entity>(Engine::LocalPlayer()), car->entityId, Engine::CName(seat))) << seat;
}

void LockSuite::Rider(const Engine::Handle<Engine::Entity>& car, const char* seat) {
    // The rider has an empty network id, so no server line can name him.
    Engine::Handle<Engine::Entity> rider =
        Engine::SpawnFromRecord(Engine::TweakDBIdOf("Character.CitizenRichMaleCasual"), car->WorldPosition(), {0, 0, 0, 1}, "");
    ASSERT_TRUE(Engine::SeatCharacter(rider, car->entityId, Engine::CName(seat))) << seat;
}

void LockSuite::PlayerAt(Engine::Vector4 at) { Engine::LocalPlayer()->SetWorldPosition(at); }

std::vector<bool> LockSuite::Focus() {
    std::vector<bool> asks;
    for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_SetFocus")) asks.push_back(call.arguments.at(0).get<bool>());
    return asks;
}

}  // namespace Cars
