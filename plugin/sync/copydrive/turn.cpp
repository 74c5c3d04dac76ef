/*
 * Computes the yaw of a standing copy for one frame. TurnInPlace either damps toward the target or
 * starts a turn clip, and ContinueTurn then carries that turn in later frames from the state the
 * caller keeps. While a turn runs, the yaw follows the clip's elapsed time and the damping is
 * bypassed.
 */
#include "plugin/sync/copydrive/turn.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/base/angle.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"

namespace Vantorel {
namespace {

constexpr int kTurnLogs = 30;
int turnLogs = 0;  // game thread only

// Positive differences turn left. Exactly 135 degrees still takes the quarter turn clip.
const char* TurnClip(float diff) {
    if (std::fabs(diff) > 135) return diff > 0 ? "idle_to_idle_180_l" : "idle_to_idle_180_r";
    return diff > 0 ? "idle_to_idle_270" : "idle_to_idle_090";
}

// The clip plays over at most the span; the turn eases in and out over its middle part.
float ContinueTurn(TurnInPlaceState& turn, float target, float dt, float& turnAngle, const TurnSettings& settings) {
    turn.elapsed += dt;
    // Adds only what the target moved since the last frame: from 60 degrees with the target 30
    // further on, the turn becomes 90.
    turn.turnSoFar += AngleDelta(turn.startYaw + turn.turnSoFar, target);
    // Ends on the whole angle, with turnAngle left at the 0 set by the caller.
    if (turn.elapsed >= 0.92f * turn.clipDuration) {
        turn.turning = false;
        return turn.startYaw + turn.turnSoFar;
    }
    float span = std::max(0.2f, std::min(turn.clipDuration, settings.span));
    // Nothing moves in the first tenth of the span, and the turn is complete at 70 percent of it.
    float u = std::clamp((turn.elapsed / span - 0.1f) / 0.6f, 0.0f, 1.0f);
    turnAngle = turn.turnAngle;
    return turn.startYaw + turn.turnSoFar * u * u * (3 - 2 * u);
}

}  // namespace

TurnSettings TurnSettingsFromOptions() {
    const OptionsRecord& o = Options();
    return {o.copydrive_turn_step, o.copydrive_turn_time, o.copydrive_turn, o.copydrive_turn_span, o.copydrive_turn_soft,
            o.copydrive_diag};
}

float TurnInPlace(TurnInPlaceState& turn, uint64_t netId, float current, float target, float& velocity, float dt,
                  float& turnAngle, bool look, const TurnSettings& settings, ClipLengths& clips) {
    turnAngle = 0;
    if (settings.step <= 0) {
        turn.turning = false;
        return DampAngleToward(current, target, velocity, settings.time, settings.rate, dt);
    }
    if (turn.turning) return ContinueTurn(turn, target, dt, turnAngle, settings);
    float diff = AngleDelta(current, target);
    if (std::fabs(diff) <= settings.step) {
        if (!look) return DampAngleToward(current, target, velocity, settings.soft, settings.rate, dt);
        velocity = 0;
        return current;
    }
    float length = clips.Length(TurnClip(diff));
    // Written as a negation so that NaN is damped too, like an unknown clip's 0.
    if (!(length > 0.3f)) return DampAngleToward(current, target, velocity, settings.time, settings.rate, dt);
    turn = {true, current, diff, diff, 0, std::min(3.0f, length)};
    // Damping after the turn then starts from rest.
    velocity = 0;
    turnAngle = diff;
    if (settings.diag && turnLogs < kTurnLogs) {
        ++turnLogs;
        Log::Info("[copydrive] %llu: turn in place %.0f degrees, clip %.3f s", static_cast<unsigned long long>(netId),
                  diff, length);
    }
    return current;
}

}  // namespace Vantorel
