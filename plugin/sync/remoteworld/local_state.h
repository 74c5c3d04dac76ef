#pragma once
// The local player's state for the server, sampled once a frame: on foot a LocalState message
// (position, body yaw, crouch, gait class, airborne, aim, time), in a car a LocalTransform
// message (the car's position, orientation, velocities, the driver's inputs, engine speed and,
// for a world car driven here, its network id and owner epoch). Both go unreliable, every
// 0.04 s, and on foot also at once when the player starts, stops or changes gait intent.
// Game thread only.
#include <cstdint>

#include "platform/engine/value_types.h"
#include "plugin/sync/remoteworld/local_motion.h"

namespace Vantorel {

class NetworkGameSystem;

struct LocalSampler {
    float sendTimer = 0;  // s since the last send
    Engine::Quaternion previousOrientation{0, 0, 0, 1};  // the car's, at its last send
    bool previousOrientationValid = false;
    LocalMotionState motion;
};

// Tick step.
void SampleLocalState(NetworkGameSystem& system, float dt);

// The local player as the script host sees it: false off the game thread, before the login, and
// while there is no local player. Otherwise the position, the yaw of its orientation, its
// smoothed speed and whether it moves on foot (0 and no motion in a vehicle), whether it sits in
// a vehicle, and its game entity id. Sends nothing and changes nothing.
bool GetLocalPlayerTransform(NetworkGameSystem& system, double& x, double& y, double& z, double& yaw, double& speed,
                             uint8_t& moving, uint8_t& inVehicle, uint64_t& entityId);

}  // namespace Vantorel
