#pragma once
// Sampling the local player's state on foot and in a car for the server.
#include <cstdint>

namespace Vantorel {

class NetworkGameSystem;

// Tick step.
void SampleLocalState(NetworkGameSystem& system, float dt);

// The local player's place and motion for the Lua host: false off the game thread, while not
// logged in, or without a local player. x, y, z in metres, yaw in degrees, speed in m/s (0 in a
// vehicle); moving only on foot.
bool GetLocalPlayerTransform(NetworkGameSystem& system, double& x, double& y, double& z, double& yaw,
                             double& speed, uint8_t& moving, uint8_t& inVehicle, uint64_t& entityId);

}  // namespace Vantorel
