#pragma once
// A standing copy turns by playing a turn clip when the heading it should face is far enough
// off, and follows small changes softly. Game thread.
#include <cstdint>

#include "plugin/sync/copydrive/push.h"

namespace Vantorel {

struct TurnInPlaceState {
    bool turning = false;
    float startYaw = 0;      // deg
    float turnSoFar = 0;     // deg, grows when the target moves on during the turn
    float turnAngle = 0;     // deg, as the clip was started
    float elapsed = 0;       // s
    float clipDuration = 1.2f;
};

struct TurnSettings {
    float step = 40;    // copydrive_turn_step: smallest turn that plays a clip; 0 or less, none
    float time = 0.11f; // copydrive_turn_time
    float rate = 720;   // copydrive_turn, deg/s
    float span = 0.9f;  // copydrive_turn_span
    float soft = 0.3f;  // copydrive_turn_soft
    bool diag = false;
};
TurnSettings TurnSettingsFromOptions();

// The copy's yaw this frame, turning from `current` toward `target`. `turnAngle` is the angle to
// send while a turn clip plays, else 0. With `look` small changes are not followed at all.
float TurnInPlace(TurnInPlaceState& turn, uint64_t netId, float current, float target, float& velocity, float dt,
                  float& turnAngle, bool look, const TurnSettings& settings, ClipLengths& clips);

}  // namespace Vantorel
