/*
 * Turns speed, intent, yaw and elapsed time into the gait, playback rate, lean, clip weight and
 * jump phase of one frame. Nothing is remembered here: the caller keeps the previous gait and the
 * state structs and passes them in again on the next call. For a gait, the speed first picks a
 * step, intent may override it, and the resulting reference speed then decides the playback rate
 * and foot scale. The yaw, clip and jump functions each advance their own state and are
 * independent of the gait.
 */
#include "plugin/sync/copydrive/gait.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/base/angle.h"

namespace Vantorel {
namespace {

constexpr float kPi = 3.14159265358979f;

// The thresholds between gaits 1-2, 2-3 and 3-4.
std::array<float, 3> GaitThresholds(const GaitParameters& g) {
    // Gaits 1 and 2 share the walk speed, so they part just above it. The others part at the
    // geometric mean, where both neighbours are equally far off in ratio. Speeds of 1.5, 3 and 6
    // give 1.725, 2.12 and 4.24.
    return {1.15f * g.p[0], std::sqrt(g.p[0] * g.p[1]), std::sqrt(g.p[1] * g.p[2])};
}

}  // namespace

// Style matters only for action 2 and for actions not listed, which fall through to the looping
// clip of the style.
std::string_view CopyClipName(int32_t style, int32_t action) {
    switch (action) {
        case 0: return "idle_0";
        case 2: return style > 3 ? "sprint_to_idle_0" : "walk_to_idle_0";
        case 4: return "idle_to_idle_090";
        case 6: return "walk_180";
        case 8: return "walk_270";
        case 9: return "walk_090";
        case 19: return "walk_to_idle_180";
        case 21: return "walk_to_idle_270";
        case 23: return "walk_to_idle_090";
        case 24: return "sprint_to_walk_0";
        case 26: return "walk_to_sprint_0";
        default: break;
    }
    if (style >= 4) return "sprint_0";
    return style == 3 ? "jog_0" : "walk_0";
}

int32_t SelectGait(int32_t previousGait, float speed, const GaitParameters& parameters) {
    std::array<float, 3> thresholds = GaitThresholds(parameters);
    float h = parameters.p[11];
    int32_t gait = std::clamp(previousGait, 1, 4);
    // Several gaits can be crossed in one call. With the thresholds 1.725, 2.12 and 4.24 and h at
    // 0.1, a speed of 5 climbs from 1 to 4, while a speed between 1.91 and 2.33 keeps either 2 or
    // 3. A speed that is not a number fails both comparisons and keeps the gait.
    for (int i = 0; i < 4; ++i) {
        if (gait < 4 && speed > (1 + h) * thresholds[gait - 1]) {
            ++gait;
        } else if (gait > 1 && speed < (1 - h) * thresholds[gait - 2]) {
            --gait;
        } else {
            break;
        }
    }
    return gait;
}

GaitRecord SelectGaitForIntent(int32_t previousGait, float speed, const GaitParameters& parameters, int32_t intent) {
    GaitRecord record;
    record.gait = SelectGait(previousGait, speed, parameters);
    // Intent 3 and above forces gait 4 and intent 2 forces gait 3 at any speed; intent 1 only caps
    // at 2, and lower values leave the choice to the speed.
    if (intent >= 3) {
        record.gait = 4;
    } else if (intent == 2) {
        record.gait = 3;
    } else if (intent == 1) {
        record.gait = std::min(record.gait, 2);
    }
    record.style = record.gait <= 2 ? 2 : record.gait;
    record.referenceSpeed = parameters.p[record.gait <= 2 ? 0 : record.gait - 2];
    GaitPlaybackRate(record, speed, parameters);
    return record;
}

// Splits the speed ratio between longer steps and faster playback, whose product is the ratio
// until a limit applies. At twice the reference speed with p[8] at 0.5, both become 1.41. The
// lower limits p[5] and p[9] must not exceed p[6] and p[10], as std::clamp requires.
void GaitPlaybackRate(GaitRecord& gait, float speed, const GaitParameters& parameters) {
    const auto& p = parameters.p;
    float ratio = gait.referenceSpeed > 0.05f ? std::max(0.0f, speed) / gait.referenceSpeed : 1;
    gait.footScale = std::clamp(std::pow(std::max(0.01f, ratio), std::clamp(p[8], 0.0f, 1.0f)), p[9], p[10]);
    gait.rate = std::clamp(ratio / gait.footScale, p[5], p[6]);
}

GaitRecord DirectionalGait(bool back, float speed, const GaitParameters& parameters) {
    const auto& p = parameters.p;
    GaitRecord record;
    record.style = 2;
    record.referenceSpeed = back ? p[3] : p[4];
    record.gait = speed > 1.15f * record.referenceSpeed ? 2 : 1;
    GaitPlaybackRate(record, speed, parameters);
    if (back) record.rate = std::min(record.rate, std::max(p[5], p[7]));
    return record;
}

YawLead SmoothYawLead(YawLeadState& state, float yaw, float speed, float dt, float leadTime, float leanScale,
                      float leanLimit) {
    // A bad input would stay in the smoothed values for good, so the state starts over and zeros
    // are returned, the yaw included.
    if (!std::isfinite(yaw) || !std::isfinite(speed)) {
        state = {};
        return {};
    }
    if (state.have && dt > 0.0005f) {
        float target = std::clamp(AngleDelta(state.lastYaw, yaw) / dt, -720.0f, 720.0f);
        // The exponential step makes smoothing independent of the frame rate: 0.1 s closes about
        // 63 percent of the gap, however it is divided.
        state.rate += (1 - std::exp(-dt / 0.1f)) * (target - state.rate);
    } else if (!state.have) {
        if (dt > 0.0005f) state.rate = 0;
        state.have = true;
    }
    state.lastYaw = yaw;
    float leanTarget = 0;
    // The angle at which a body balances in a turn: 5 m/s at 90 degrees per second gives about
    // 38.7 degrees before scale and limit. At 1.5 m/s or less the target is zero and the lean
    // eases out.
    if (speed > 1.5f) leanTarget = std::atan(speed * state.rate * kPi / 180 / 9.81f) * 180 / kPi * leanScale;
    float limit = std::fabs(leanLimit);
    leanTarget = std::clamp(leanTarget, -limit, limit);
    state.lean += (1 - std::exp(-std::max(dt, 0.0f) / 0.18f)) * (leanTarget - state.lean);
    float lead = std::clamp(state.rate * std::max(0.0f, leadTime), -30.0f, 30.0f);
    return {yaw + lead, state.rate, state.lean};
}

bool AdvanceOneShotClip(OneShotClip& window, const std::array<float, kOneShotClips>& lengths, float dt) {
    if (window.index < 0) return false;
    float a = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0;
    float length = lengths[std::min(window.index, kOneShotClips - 1)];
    window.time = std::min(length, window.time + a);
    float remaining = length - window.time;
    if (remaining > 0.18f) {
        window.weight = std::min(1.0f, window.weight + a / 0.06f);
    } else {
        // The weight may only fall here, so a clip too short to fade in fully does not rise again.
        // With 0.09 s remaining it is at most 0.5.
        window.weight = std::min(window.weight, std::max(0.0f, remaining / 0.18f));
    }
    if (window.time >= length || (remaining <= 0.18f && window.weight <= 0)) {
        window = {};
        return false;
    }
    return true;
}

// Phases 1 to 3 are written as feature phases 0 to 2. On the ground nothing is written, except for
// one write with jumping false when the landing ends.
JumpWrite StepJumpPhase(JumpPhase& jump, bool airborne, bool jumpsShown, float dt) {
    jump.time += dt;
    auto next = [&jump](int32_t phase) {
        jump.phase = phase;
        jump.time = 0;
    };
    switch (jump.phase) {
        case 0:
            if (airborne && jump.time >= 0.05f && jumpsShown) {
                next(1);
                return {true, true, 0};
            }
            // Time in phase 0 thus counts only unbroken airborne time, and a lift of under 0.05 s
            // starts no jump.
            if (!airborne) jump.time = 0;
            return {};
        case 1:
        case 2:
            if (!airborne) {
                next(3);
                return {true, true, 2};
            }
            if (jump.phase == 1 && jump.time >= 0.4f) {
                next(2);
                return {true, true, 1};
            }
            return {true, true, jump.phase - 1};
        default:
            // Leaving the ground again cuts the landing short, but a new take-off must first pass
            // the 0.05 s wait in phase 0.
            if (jump.time >= 0.45f || airborne) {
                next(0);
                return {true, false, 0};
            }
            return {true, true, 2};
    }
}

}  // namespace Vantorel
