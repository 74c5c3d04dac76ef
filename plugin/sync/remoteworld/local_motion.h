#pragma once
// The local player's motion on foot as the sampler sees it: a small state machine over the
// player's horizontal position (moving or still, smoothed speed and acceleration) and the gait
// class sent to the server, with hysteresis and the player's intent bits. Pure; game thread.
#include <cstdint>

#include "platform/engine/value_types.h"

namespace Vantorel {

// Bits of the scripts' "LocalMoveFlags".
inline constexpr int32_t kMoveCrouch = 1;
inline constexpr int32_t kMoveSprint = 2;
inline constexpr int32_t kMoveAirborne = 4;
inline constexpr int32_t kMoveHeldWalk = 8;
inline constexpr int32_t kMoveIntentMask = kMoveSprint | kMoveHeldWalk;

struct LocalMotionState {
    Engine::Vector4 lastPosition{0, 0, 0, 0};
    Engine::Vector4 anchorPosition{0, 0, 0, 0};  // where the player last stood still
    bool initialised = false;
    bool moving = false;
    float smoothedSpeed = 0;  // m/s, horizontal
    float smoothedAccel = 0;  // m/s^2
    float stillTimer = 0;     // s below the stop speed while moving
    int32_t lastIntentFlags = 0;
    uint8_t gait = 0;  // class sent last: 0 still, 1 walk, 2 run, 3 sprint
};

// One sample of the player's position after dt seconds; true when the player started or stopped
// (the sampler then sends at once). The first sample only starts the state; a frame of 0.5 ms or
// less changes nothing; a jump faster than 40 m/s is a teleport, not a start.
bool AdvanceLocalMotion(LocalMotionState& motion, Engine::Vector4 position, float dt);

// The gait class to send, from the stored class, the smoothed speed and acceleration and the
// move flags (with the option gait_intent, the sprint and held-walk bits decide first).
uint8_t LocalGaitClass(const LocalMotionState& motion, int32_t moveFlags, bool gaitIntent);

}  // namespace Vantorel
