#pragma once
// The copy drive's per-frame helpers that depend on nothing but their inputs: clip names, gait
// choice with hysteresis and its playback rate, a yaw lead with lean, one-shot clip windows and
// the jump phase machine. Game thread.
#include <array>
#include <cstdint>
#include <string_view>

namespace Vantorel {

// The clip the engine plays for a style and action.
std::string_view CopyClipName(int32_t style, int32_t action);

// Walk, jog, sprint, back and side speeds (m/s), rate limits, foot share and limits, hysteresis.
struct GaitParameters {
    std::array<float, 12> p{};
};

struct GaitRecord {
    int32_t gait = 1;  // 1 to 4
    int32_t style = 2;
    float referenceSpeed = 0;
    float rate = 1;
    float footScale = 1;
};

int32_t SelectGait(int32_t previousGait, float speed, const GaitParameters& parameters);
GaitRecord SelectGaitForIntent(int32_t previousGait, float speed, const GaitParameters& parameters, int32_t intent);
void GaitPlaybackRate(GaitRecord& gait, float speed, const GaitParameters& parameters);
// A back or side step: style 2 at the back or side speed, one gait up beyond 1.15 times it; a
// back step plays no faster than the back rate maximum (or the rate minimum when that is higher).
GaitRecord DirectionalGait(bool back, float speed, const GaitParameters& parameters);

struct YawLeadState {
    bool have = false;
    float lastYaw = 0;
    float rate = 0;  // deg/s
    float lean = 0;  // deg
};
struct YawLead {
    float yaw = 0;
    float rate = 0;
    float lean = 0;
};
YawLead SmoothYawLead(YawLeadState& state, float yaw, float speed, float dt, float leadTime, float leanScale,
                      float leanLimit);

// A one-shot clip playing on the animation layer.
struct OneShotClip {
    int32_t index = -1;  // none
    float time = 0;
    float weight = 0;
};
inline constexpr int kOneShotClips = 21;
// True while the clip plays; a finished window is reset.
bool AdvanceOneShotClip(OneShotClip& window, const std::array<float, kOneShotClips>& lengths, float dt);

// Ground, take-off, in air, landing.
struct JumpPhase {
    int32_t phase = 0;
    float time = 0;
};
// What the frame writes into the exploration feature, when it writes.
struct JumpWrite {
    bool write = false;
    bool jumping = false;
    int32_t featurePhase = 0;  // 0 take-off, 1 in air, 2 landing
};
JumpWrite StepJumpPhase(JumpPhase& jump, bool airborne, bool jumpsShown, float dt);

}  // namespace Vantorel
