#pragma once
// How a copy under the copy drive moves in one frame, decided from its sample alone: whether it
// walks, which way it steps (forward, back or to a side) against the way it faces, the style and
// action its clip plays, the gait with its playback rate, and the heading it turns to. Pure; the
// per-copy memory lives in the record. Game thread.
#include <cstdint>

#include "plugin/sync/copydrive/gait.h"
#include "plugin/sync/copydrive/remote_player_record.h"

namespace Vantorel {

struct MotionSettings {
    bool locomotionV2 = false;
    bool strafe = false;        // copydrive_strafe
    float strafeSpeed = 1.5f;   // copydrive_strafe_speed
    float rateMax = 1.3f;       // copydrive_rate_max
    bool backUnarmed = true;    // copydrive_back_unarmed
    bool transitions = false;   // copydrive_trans
    int32_t jogStyle = 3;       // copydrive_jog
    bool gaitIntent = false;    // gait_intent
    bool runTurn = false;       // run_turn
    float turnTime = 0.11f;     // copydrive_turn_time
    GaitParameters gait;        // with locomotionV2
};
MotionSettings MotionSettingsFromOptions();

// The gait parameters of the options.
GaitParameters GaitParametersFromOptions();

struct MotionInput {
    float sampleYaw = 0;          // the body heading sent, deg
    float vx = 0, vy = 0;         // the sample's own velocity, m/s
    float animVx = 0, animVy = 0, animVz = 0;  // the animation sample's, m/s
    bool animVertical = false;
    bool gaitSent = false;        // the animation sample's gait was sent
    int32_t intent = 0;           // the gait the player means, 0 standing
    bool armed = false;           // holds an item for more than 1.5 s
    bool crouching = false;
};

struct MotionPlan {
    bool moving = false;          // walks this frame
    bool drivenAsMoving = false;  // walks, or pauses within a walk
    int32_t style = 0, action = 0;
    float heading = 0;            // deg
    float rate = 1, footScale = 1;
};

// The frame's motion at animation speed `speed`, dt seconds after the previous one.
MotionPlan PlanCopyMotion(CopyDriveFields& drive, const MotionInput& in, float speed, float dt,
                          const MotionSettings& settings);

// The heading of a horizontal velocity: degrees, 0 along +y, 90 along -x.
float VelocityHeading(float vx, float vy);

// The heading offset of the copy's step direction: back +180, first side -90, other side +90.
float DirectionOffset(const CopyDriveFields& drive);

}  // namespace Vantorel
