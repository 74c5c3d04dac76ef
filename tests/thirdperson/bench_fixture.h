#pragma once
// The test bench in the bundle's scripts, with the knob "test_bench" on: the player standing at
// the origin facing +Y, remote copies and server cars beside him under their network ids, the
// server's "TEST|" lines as the plug-in hands them over, the bench's frame step with the world's
// frame after it, and what the bench logged and the probes noted.
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "tests/remotecopies/remote_sync_fixture.h"

namespace ThirdPerson {

class BenchScripts : public RemoteCopies::RemoteSync {
protected:
    void SetUp() override;

    // "TEST|" + `line`, as the server sends it on the character channel.
    void Bench(const std::string& line);
    // The bench's frame step, then a frame of the game and of the world.
    void Frames(int count, double dt);

    // The bench's log lines since the last clear: those of "[bench] " without it, and the trace's.
    std::vector<std::string> BenchLogs();
    std::vector<std::string> TraceLogs();
    // The probes' notes of the systems around the bench, in order.
    std::vector<std::string> Reached();
    // The line, on a clear record, reaches the systems around the bench so.
    void ExpectReached(const std::string& line, const std::vector<std::string>& reached);

    // The player placed there, facing the yaw (degrees; 0 faces +Y).
    void PlayerAt(Engine::Vector4 at, float yaw = 0);
    Engine::Vector4 PlayerPosition();
    float PlayerYaw();
    // A server car the cars' system knows, there.
    Engine::Handle<Engine::Entity> ServerCar(const std::string& netId, Engine::Vector4 at);
    // The player seated in the car at once, without the game's events.
    void SeatPlayer(const Engine::Handle<Engine::Entity>& car, const char* seat = "seat_front_left");
    std::string SeatedIn();

    Engine::Handle<Engine::IScriptable> BenchSystem();
};

}  // namespace ThirdPerson
