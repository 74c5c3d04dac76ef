#pragma once
// The city's cars in the bundle's scripts: server cars as copies in the stand-in world under their
// network ids, the player beside them, the cars' system's entry points, and what it sent to the
// server and showed the player.
#include <string>
#include <vector>

#include "tests/remotecopies/remote_sync_fixture.h"

namespace SharedWorld {

class WorldVehicles : public RemoteCopies::RemoteSync {
protected:
    void SetUp() override;

    Engine::Handle<Engine::IScriptable> Cars();
    // The server's line for a car with the flags (bit 1 locked, 2 keyed, 4 driven) and kind.
    void CarLine(const std::string& netId, int flags, const std::string& kind);
    // The player's commands to the server, without the "CMD|" in front, since the last clear.
    std::vector<std::string> Sent();
    // The last text shown to the player since the last clear, without its " 3.0" seconds when it
    // is shown for those; "" for none.
    std::string Shown();
    // What the cars' system keeps of the car: "flags kind hp grid glass tires parts".
    std::string State(const std::string& netId);
    void PlayerAt(Engine::Vector4 at);
    // The player seated as the cars' system seats him (an animated mount), and the game's
    // mounting event raised on him a frame later, which the hooks hand to the cars' system.
    void Seat(const Engine::Handle<Engine::Entity>& car, const char* seat);
    // World frames: the events due raised, the timers due called, then the world stepped.
    void Frames(int count, double dt);
    // The scripts' timers also run on the game's clock, in the session.
    void ClockTimers();
    Engine::Handle<Engine::Entity> SeatedIn();
    // The delays of the timers the scripts started, in order.
    std::vector<float> Timers();
    float CarHealth(const Engine::Handle<Engine::Entity>& car);
    void SetCarHealth(const Engine::Handle<Engine::Entity>& car, float percent);
};

}  // namespace SharedWorld
