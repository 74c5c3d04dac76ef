#pragma once
// The history of one remote car: its server-stamped transforms in time order, how late they
// arrive, and how far behind server time the car is shown. Pure; game thread.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/engine/value_types.h"
#include "plugin/sync/common/arrival.h"

namespace Vantorel {

struct VehicleSnapshot {
    double time = 0;  // server time, s
    float x = 0, y = 0, z = 0;
    Engine::Quaternion orientation{0, 0, 0, 1};
    float vx = 0, vy = 0, vz = 0;
    float steer = 0, throttle = 0, brake = 0;
    float rpm = 0;
};

struct RemoteVehicleState {
    static constexpr size_t kCapacity = 32;

    std::deque<VehicleSnapshot> history;  // oldest first
    double interval = 0.04;               // the sender's, 0.02..1 s
    ArrivalStatistics arrival;
    double renderDelay = 0.11;  // how far behind server time the car is shown
    bool settled = false;       // renderDelay was initialised; cleared whenever the history drops
    bool jumpCheck = false;     // the option vehicles is "v2"
    uint32_t jumps = 0;
};

namespace VehicleSnapshotBuffer {

// Adds a snapshot arriving at server time `now`. The time of the newest snapshot replaces it;
// an older one is dropped. With jumpCheck a jump beyond what the speeds allow restarts the history.
void Insert(RemoteVehicleState& state, const VehicleSnapshot& snapshot, double now);

// How far server time t minus the render delay lies past the newest snapshot; 0 without history.
double LagPastNewest(const RemoteVehicleState& state, double t);

// An orientation as received: one that is no rotation at all (squared length under 0.5, as an
// all-zero one from the wire) stands for the newest snapshot's, or the identity.
Engine::Quaternion ReceivedOrientation(const RemoteVehicleState& state, Engine::Quaternion orientation);

}  // namespace VehicleSnapshotBuffer

}  // namespace Vantorel
