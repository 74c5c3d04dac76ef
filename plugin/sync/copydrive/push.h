#pragma once
// What the copy drive wants of one copy in one frame (`CopyDriveCommand`), and how it becomes the
// state the engine's steps read: a walk that ends plays its stop clip, a change between walking
// and sprinting its transition clip, a standing turn its turn clip, and each state carries the
// length of the clip it plays. Game thread.
#include <cstdint>
#include <string_view>

#include "plugin/sync/copydrive/controller.h"

namespace Vantorel {

// The local double's pseudo network id; no server id takes it.
inline constexpr uint64_t kDoubleKey = 0xd0b1e00000000001ull;

struct CopyDriveCommand {
    float x = 0, y = 0, z = 0;  // target, m
    float yaw = 0;              // deg
    float speed = 0;            // of the animation, m/s
    float maxMoveSpeed = 8;     // m/s
    float turnRate = 720;       // deg/s
    int32_t style = 0;          // 0 idle, 2 walk, 3 jog, 4 sprint
    int32_t action = 0;
    bool verticalFollow = true;
    float followRate = 0;  // 1/s
    float feedVx = 0, feedVy = 0;
    float feedRate = 0;  // 1/s; 0 leaves the feed off
    bool notCrouched = true;
    float turnAngle = 0;  // deg while a standing turn plays
    const void* followEntity = nullptr;  // the double's player; null for copies
    double sampleTime = 0, delay = 0;     // diagnostics only
    bool fullFill = false;                // send the values below
    float rate = 1, footScale = 1, curvature = 0, incline = 0, groundAngle = 0, deltaZ = 0;
    bool stairs = false, wrappers = false;
};

// The options a push reads.
struct PushSettings {
    bool stop = true;            // copydrive_stop
    float stopSkip = 0.35f;      // copydrive_stop_skip
    bool gaitBlend = true;       // copydrive_gait_blend
    bool gaitIntent = false;     // gait_intent
    float gaitBlendFrom = 0.6f;  // gait_blend_from
    bool runStartFast = false;   // run_start_fast
    float walkSpeed = 1.55f, sprintSpeed = 5.6f;
    float strafeSpeed = 1.5f;  // copydrive_strafe_speed
    float rateMax = 1.3f;      // copydrive_rate_max
    bool timeWrap = true;      // copydrive_time_wrap
    bool diag = false;         // copydrive_diag
};
PushSettings PushSettingsFromOptions();

// A clip's length in seconds for the copy; 0 when unknown.
class ClipLengths {
public:
    virtual float Length(const char* clip) = 0;

protected:
    ~ClipLengths() = default;
};

// The lengths the engine gives the copy's animation.
class EngineClipLengths final : public ClipLengths {
public:
    explicit EngineClipLengths(uint64_t netId) : netId_(netId) {}
    float Length(const char* clip) override;

private:
    uint64_t netId_;
};

// The state for `command`, `dt` seconds after the previous push (at `nowMs`), updating the
// copy's push memory. `fullFillAllowed`: the engine's feature layout is the one the full fill
// writes.
CopyDriveState ComposeCopyDriveState(PushMemory& memory, uint64_t netId, const CopyDriveCommand& command,
                                     const PushSettings& settings, bool fullFillAllowed, float dt, uint64_t nowMs,
                                     ClipLengths& clips);

// Hands the command to the copy's controller; nothing when it has none.
void PushCopyDrive(uint64_t netId, const CopyDriveCommand& command);

}  // namespace Vantorel
