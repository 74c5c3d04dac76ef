#pragma once
// Where a remote car was at the playback time: its delay behind the server clock, and a sample of
// its history between snapshots (a Hermite curve through their velocities, linear across gaps
// over 0.6 s) or past the newest one (along its turn, for a short horizon, up to where a braking
// car stops). Pure; game thread.
#include "platform/engine/value_types.h"
#include "plugin/sync/vehicles/history.h"

namespace Vantorel {

struct VehicleSample {
    float x = 0, y = 0, z = 0;
    Engine::Quaternion orientation{0, 0, 0, 1};
    float vx = 0, vy = 0, vz = 0;
    VehicleSnapshot controls;  // the snapshot whose steer, throttle, brake and rpm go with it
};

namespace VehicleSnapshotBuffer {

// Moves the car's renderDelay toward its target at 0.1 s per second; it takes the target at once
// until the history holds 3 snapshots.
void UpdateRenderDelay(RemoteVehicleState& state, float dt);

// The car at server time `now` less its delay; false only for an empty history.
bool Sample(const RemoteVehicleState& state, double now, VehicleSample& sample);

}  // namespace VehicleSnapshotBuffer

}  // namespace Vantorel
