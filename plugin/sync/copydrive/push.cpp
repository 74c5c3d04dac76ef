/*
 * Turns the command for one copy into the state its controller reads, putting in the short clips
 * between movements that the command does not name itself. Each push copies the command, updates
 * the memory of the last movement, lets a stop, turn or transition replace style and action, looks
 * up the length of the chosen clip and then runs the stop clock. That order matters, because a new
 * stop takes its duration from the length found in the same push. The drive lock is held from
 * finding the controller until its state is written.
 */
#include "plugin/sync/copydrive/push.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/win/clock.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/gait.h"
#include "plugin/sync/copydrive/watch.h"

namespace Vantorel {
namespace {

constexpr uint64_t kClipLookupMs = 250;
// Stands in for the elapsed time when there is no earlier push to measure from.
constexpr float kFirstPushDt = 0.016f;
// This limit and the next count lines for the whole process, not for each copy.
constexpr int kTransitionLogs = 20;
constexpr int kClipLogs = 60;

// Game thread only.
int transitionLogs = 0;
int clipLogs = 0;

// Only these actions add to the moving time, and only after them can a stop clip play.
bool IsMovingAction(int32_t action) { return action == 3 || action == 6 || action == 8 || action == 9; }

// The default serves the forward action 3, the one remaining action that IsMovingAction accepts.
int32_t StopActionAfter(int32_t action) {
    switch (action) {
        case 6: return 19;
        case 8: return 21;
        case 9: return 23;
        default: return 2;
    }
}

CopyDriveState StateFromCommand(const CopyDriveCommand& c, const PushSettings& settings, bool fullFillAllowed) {
    CopyDriveState s;
    s.targetX = c.x;
    s.targetY = c.y;
    s.targetZ = c.z;
    s.targetYaw = c.yaw;
    s.speed = c.speed;
    s.maxMoveSpeed = c.maxMoveSpeed;
    s.turnRate = c.turnRate;
    s.style = c.style;
    s.action = c.action;
    s.verticalFollow = c.verticalFollow;
    s.followRate = c.followRate;
    s.feedVx = c.feedVx;
    s.feedVy = c.feedVy;
    s.feedRate = c.feedRate;
    s.followedEntity = c.followEntity;
    s.active = true;
    s.timeWrap = settings.timeWrap;
    // Without the full fill the remaining fields keep their defaults; ChooseClip may still set the
    // playback rate of a side step.
    if (!c.fullFill || !fullFillAllowed) return s;
    s.fullFill = true;
    s.playbackRate = c.rate;
    s.footScale = c.footScale;
    s.curvature = c.curvature;
    s.incline = c.incline;
    s.groundAngle = c.groundAngle;
    s.deltaZ = c.deltaZ;
    s.stairs = c.stairs;
    s.wrappers = c.wrappers;
    return s;
}

// A change between walking and sprinting plays the transition clip from `blendFrom` on.
void StartGaitTransition(PushMemory& m, uint64_t netId, const CopyDriveCommand& c, const PushSettings& settings,
                         ClipLengths& clips) {
    // Cleared first, so that a transition refused below also ends one still running.
    m.transitionLeft = 0;
    int32_t kind = c.style >= 4 ? 26 : 24;
    std::string_view clip = CopyClipName(m.lastStyle, kind);
    // The name goes on as a C string without its length, so CopyClipName has to return terminated
    // text.
    float length = clips.Length(clip.data());
    float blendFrom = settings.gaitIntent && c.style >= 4 ? settings.gaitBlendFrom : 0;
    if (netId == kDoubleKey && (settings.runStartFast || settings.gaitIntent) && c.style >= 4) {
        float span = settings.sprintSpeed - settings.walkSpeed;
        // Places the speed between walking and sprinting. With 1.55 and 5.6 m/s, 4.79 m/s gives
        // 3.24 / 4.05 = 0.8. A span of 0.1 or less, or a speed that is not finite, gives 0 and so
        // avoids a useless division.
        float progress = span > 0.1f && std::isfinite(c.speed) ? (c.speed - settings.walkSpeed) / span : 0;
        blendFrom = std::clamp(std::max(blendFrom, progress), 0.0f, 1.0f);
    }
    m.blendFrom = blendFrom;
    if (length > 0.15f && blendFrom < 0.95f) {
        m.transitionAction = kind;
        m.transitionStyle = m.lastStyle;
        // Only the part after the entry point is left to play: a 0.95 s clip entered at 0.6 lasts
        // 0.4 * 0.95 = 0.38 s.
        m.transitionLeft = (1 - blendFrom) * std::min(1.5f, length);
    }
    if (settings.diag && transitionLogs < kTransitionLogs) {
        ++transitionLogs;
        Log::Info("[copydrive] gait %d -> %d: transition clip %.*s, %.3f s", m.lastStyle, c.style,
                  static_cast<int>(clip.size()), clip.data(), length);
    }
}

void RememberAction(PushMemory& m, uint64_t netId, const CopyDriveCommand& c, const PushSettings& settings, float dt,
                    ClipLengths& clips) {
    if (c.action == 0) {
        m.transitionLeft = 0;
        // True only on the first standing push, because lastAction becomes 0 below; a stop is
        // therefore armed once per walk.
        if (IsMovingAction(m.lastAction) && settings.stop && c.notCrouched && m.movingTime > 0.5f) {
            m.stopAction = StopActionAfter(m.lastAction);
            m.stopStyle = m.lastStyle;
            // A negative value marks a stop whose length is not known yet. ChooseClip already
            // treats it as running, and RunStopClock replaces it later in the same push.
            m.stopLeft = -1;
        }
        m.lastAction = 0;
        m.movingTime = 0;
        return;
    }
    // Styles 2 and 3 lie on one side and 4 and up on the other, so walk to jog starts nothing.
    // lastStyle still holds the style before this push, as it is updated only at the end.
    if (c.action == 3 && settings.gaitBlend && m.lastAction == 3 && m.movingTime > 0.3f && m.lastStyle >= 2 &&
        (m.lastStyle >= 4) != (c.style >= 4)) {
        StartGaitTransition(m, netId, c, settings, clips);
    } else if (c.action == 6 || c.action == 8 || c.action == 9) {
        m.transitionLeft = 0;
    }
    // Any action other than 0 cuts a running stop clip short.
    m.stopLeft = 0;
    m.lastAction = c.action;
    if (!IsMovingAction(c.action)) return;
    m.movingTime += dt;
    m.lastStyle = c.style;
}

void ChooseClip(PushMemory& m, CopyDriveState& s, const CopyDriveCommand& c, const PushSettings& settings, float dt) {
    // A stop goes before a standing turn, which has to wait until the stop clock reaches 0.
    if (c.action == 0 && m.stopLeft != 0) {
        s.style = m.stopStyle;
        s.action = m.stopAction;
        s.restart = true;
        s.startPhase = settings.stopSkip;
        s.playbackRate = 1;
        s.footScale = 1;
    } else if (c.action == 0 && c.turnAngle != 0) {
        s.action = 4;
        s.style = 2;
        s.startAngle = std::clamp(c.turnAngle, -180.0f, 180.0f);
        if (s.fullFill) {
            s.speed = 0;
            s.playbackRate = 1;
            s.footScale = 1;
            s.curvature = 0;
        }
    } else if (c.action == 3 && m.transitionLeft > 0) {
        s.style = m.transitionStyle;
        s.action = m.transitionAction;
        s.restart = true;
        s.startPhase = m.blendFrom;
        s.playbackRate = 1;
        s.footScale = 1;
        m.transitionLeft = std::max(0.0f, m.transitionLeft - dt);
    }
    // Tests the action chosen above, not the commanded one. At a strafe speed of 1.5, 1.8 m/s
    // gives a rate of 1.2, while 3 m/s gives 2 and is cut to rateMax.
    if (!s.fullFill && (s.action == 8 || s.action == 9)) {
        float rate = settings.strafeSpeed > 0 ? c.speed / settings.strafeSpeed : 1;
        // The inner max keeps the upper bound from falling below 0.7, since std::clamp needs
        // ordered bounds.
        s.playbackRate = std::clamp(rate, 0.7f, std::max(0.7f, settings.rateMax));
    }
}

// Looks the clip's length up when the clip changed, and again every 250 ms while it plays.
float KeptClipLength(PushMemory& m, const CopyDriveState& s, const PushSettings& settings, uint64_t nowMs,
                     ClipLengths& clips) {
    // Distinct for each pair as long as actions stay within 0 to 255; style 4 with action 26 gives
    // 1050.
    int32_t key = s.style * 256 + s.action;
    bool changed = key != m.lookupKey;
    std::string_view clip = CopyClipName(s.style, s.action);
    m.clipName = clip;
    if (!changed && nowMs - m.lookupMs < kClipLookupMs) return m.keptLength;
    m.lookupKey = key;
    m.lookupMs = nowMs;
    float length = clips.Length(clip.data());
    // A jog or a stop without a known clip of its own borrows the walk's length, while clipName
    // keeps the name first asked for.
    if (length == 0 && s.action == 3 && s.style == 3) length = clips.Length("walk_0");
    if (length == 0 && s.action == 2) length = clips.Length("walk_to_idle_0");
    // A failed repeat lookup keeps the known length, but a newly chosen clip must not inherit the
    // old one and reports 0.
    if (!changed && length <= 0) return m.keptLength;
    if (settings.diag && (changed || std::fabs(length - m.loggedLength) > 0.005f) && clipLogs < kClipLogs) {
        ++clipLogs;
        Log::Info("[copydrive] clip %.*s (style %d, action %d): length %.3f s%s", static_cast<int>(clip.size()),
                  clip.data(), s.style, s.action, length, changed ? "" : ", changed under the running state");
    }
    m.loggedLength = length;
    m.keptLength = length;
    return length;
}

// The stop clip plays from the skipped phase on for the rest of its length.
void RunStopClock(PushMemory& m, const PushSettings& settings, float dt) {
    if (m.stopLeft < 0) {
        // An unknown length counts as 0.8 s. With a skip of 0.35 that leaves 0.52 s, and a 3 s
        // clip leaves 1.95 s, cut to 1.2 s.
        float length = m.keptLength > 0.05f ? m.keptLength : 0.8f;
        m.stopLeft = std::clamp((1 - settings.stopSkip) * length, 0.15f, 1.2f);
    }
    m.stopLeft = std::max(0.0f, m.stopLeft - dt);
}

}  // namespace

float EngineClipLengths::Length(const char* clip) { return CopyClipLength(netId_, clip); }

PushSettings PushSettingsFromOptions() {
    const OptionsRecord& o = Options();
    PushSettings s;
    s.stop = o.copydrive_stop;
    s.stopSkip = o.copydrive_stop_skip;
    s.gaitBlend = o.copydrive_gait_blend;
    s.gaitIntent = o.gait_intent;
    s.gaitBlendFrom = o.gait_blend_from;
    s.runStartFast = o.run_start_fast;
    s.walkSpeed = o.loco_walk_speed;
    s.sprintSpeed = o.loco_sprint_speed;
    s.strafeSpeed = o.copydrive_strafe_speed;
    s.rateMax = o.copydrive_rate_max;
    s.timeWrap = o.copydrive_time_wrap;
    s.diag = o.copydrive_diag;
    return s;
}

CopyDriveState ComposeCopyDriveState(PushMemory& memory, uint64_t netId, const CopyDriveCommand& command,
                                     const PushSettings& settings, bool fullFillAllowed, float dt, uint64_t nowMs,
                                     ClipLengths& clips) {
    CopyDriveState state = StateFromCommand(command, settings, fullFillAllowed);
    RememberAction(memory, netId, command, settings, dt, clips);
    ChooseClip(memory, state, command, settings, dt);
    state.clipLength = KeptClipLength(memory, state, settings, nowMs, clips);
    RunStopClock(memory, settings, dt);
    return state;
}

void PushCopyDrive(uint64_t netId, const CopyDriveCommand& command) {
    std::unique_lock lock = LockCopyDrives();
    CopyController* controller = FindCopyController(netId);
    if (!controller) return;
    static std::optional<bool> layoutMatches;  // checked at the first full fill of the process
    // Deferred until a controller exists and a full fill is wanted; the answer then holds for all
    // copies.
    if (command.fullFill && !layoutMatches) layoutMatches = CheckLocomotionFeatureLayout();
    PushMemory& memory = controller->push;
    uint64_t now = Win::GetTickCount64();
    // Capped at 0.1 s, so a long pause between pushes neither uses up a clip at once nor counts as
    // a long walk.
    float dt = memory.lastPushMs == 0 ? kFirstPushDt
                                      : std::clamp(static_cast<float>(now - memory.lastPushMs) * 0.001f, 0.0f, 0.1f);
    memory.lastPushMs = now;
    EngineClipLengths clips(netId);
    CopyDriveState state =
        ComposeCopyDriveState(memory, netId, command, PushSettingsFromOptions(), layoutMatches.value_or(false), dt, now, clips);
    WriteCopyDriveState(*controller, state);
    WatchCopyDrivePush(netId, command, *controller);
}

}  // namespace Vantorel
