#pragma once
// The local player's state where the game keeps it and its scripts read it, set from the
// stand-in game's player events: move flags become the player state machine's "Locomotion" and
// "LocomotionDetailed" values, an aim the active camera's forward, a seat the vehicle the
// player is mounted in. Each does nothing without a game instance or a local player. Game thread.
#include <cstdint>
#include <optional>

#include "platform/engine/value_types.h"

namespace GameHost {

struct LocomotionStates {
    int32_t locomotion = 0;
    int32_t detailed = 0;
};

// The state machine's values that the scripts read back as these move flags (bit 0 crouch,
// 1 sprint, 2 in the air, 3 held walk); none for flags that no state gives: sprinting in the
// air, a held walk with any other bit, bits above 3.
std::optional<LocomotionStates> StatesForMoveFlags(int32_t flags);

void SetLocalPlayerStates(LocomotionStates states);
// The camera looks at this pitch and yaw (degrees; yaw 0 is north, +Y, and grows to the west).
void SetLocalPlayerAim(float pitch, float yaw);
// The player sits in the vehicle from now on; the empty id: on foot.
void SetLocalPlayerSeat(Engine::EntityID vehicle);
// The game's camera at the player's eye, lower while he crouches, as the game's head-bound
// first-person camera is each frame.
void FollowLocalPlayerEye();

}  // namespace GameHost
