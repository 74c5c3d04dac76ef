#pragma once
// Remote cars follow their owners: once a frame every remote car is sampled from its history at
// its playback delay and placed, by the follower with vehicles=v2, else by the older scheme (a
// decaying error offset and an orientation blend, placed through the vehicle force module or the
// script teleport). The same step hands back the car the local player drives or has just left,
// drops cars whose entity is gone, walks the short timed moves of the server's vehicle
// transforms, runs the run-over and push checks and logs each car every 3 seconds. Game thread.
#include "platform/engine/value_types.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {

// What the schemes keep of a remote car between frames.
struct VehicleSmoothingRecord {
    Engine::Vector4 lastPlacedPosition{0, 0, 0, 0};
    Engine::Quaternion lastPlacedOrientation{0, 0, 0, 1};
    bool placedOnce = false;
    float propsTimer = 0;  // s to the next props push
    Engine::Vector4 previousPosition{0, 0, 0, 0};
    Engine::Vector4 previousVelocity{0, 0, 0, 0};
    Engine::Vector4 errorOffset{0, 0, 0, 0};
    Engine::Quaternion smoothedOrientation{0, 0, 0, 1};
    bool havePrevious = false;
    float lastSteer = 0;
    bool steerSent = false;
};

struct RemoteCarsState {
    float reportTimer = 0;  // s toward the next 3-second report
    EntityMap<VehicleSmoothingRecord> smoothing;
};

// Tick step.
void UpdateRemoteVehicles(NetworkGameSystem& system, float dt);

// A transform of the car arrived: its pending timed placement is dropped.
void ErasePendingCarPlacement(NetworkGameSystem& system, Engine::EntityID car);
// The car jumped, left the sync or became the local player's: what the two schemes kept of it
// starts over.
void ForgetCarFollowing(NetworkGameSystem& system, Engine::EntityID car);

// The steer goes to the car's script when it was never sent, changed by more than 0.03 or is
// off centre.
void ApplySteerWhenChanged(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car,
                           VehicleSmoothingRecord& record, float steer);
// Pushes props out of the car's way, at most every 0.1 s, when it moves fast enough.
void PushPropsWhenDue(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car,
                      VehicleSmoothingRecord& record, Engine::Vector4 velocity, float dt);

}  // namespace Vantorel
