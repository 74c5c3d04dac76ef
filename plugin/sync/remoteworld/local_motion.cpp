/*
 * Turns successive player positions into a moving-or-still state with a smoothed speed, and that
 * state into a gait class. AdvanceLocalMotion has to see each sample first, because LocalGaitClass
 * only reads what it left in the LocalMotionState. The caller stores the returned class in `gait`,
 * and the next call's hysteresis starts from there.
 */
#include "plugin/sync/remoteworld/local_motion.h"

#include <algorithm>
#include <cmath>

namespace Vantorel {
namespace {

constexpr float kTeleportSpeed = 40;    // m/s
constexpr float kStopSpeed = 0.15f;     // m/s, held for kStopTime
constexpr float kStopTime = 0.05f;      // s
constexpr float kStartSpeed = 0.5f;     // m/s
constexpr float kStartDistanceSquared = 0.0009f;  // 3 cm from where the player stood
constexpr float kStandSpeed = 0.05f;    // below it the anchor follows the player

float HorizontalDistanceSquared(Engine::Vector4 a, Engine::Vector4 b) {
    float dx = b.X - a.X, dy = b.Y - a.Y;
    return dx * dx + dy * dy;
}

void Start(LocalMotionState& motion, Engine::Vector4 position) {
    motion.lastPosition = position;
    motion.anchorPosition = position;
    motion.initialised = true;
    motion.moving = false;
    motion.smoothedSpeed = 0;
    motion.smoothedAccel = 0;
    motion.stillTimer = 0;
}

// The class from speed alone, starting at the stored one.
uint8_t ClassBySpeed(const LocalMotionState& motion, int32_t moveFlags, bool gaitIntent) {
    // A stored 0 counts as a walk, so a player who has just started is judged by the walk
    // threshold.
    uint8_t gait = motion.gait == 0 ? 1 : std::min<uint8_t>(motion.gait, 3);
    float speed = motion.smoothedSpeed;
    float up = 2.7f, down = 2.1f;
    if (gaitIntent && (moveFlags & kMoveHeldWalk) == 0) {
        // Both thresholds drop together: at 1.8 m/s and 2.5 m/s^2, `up` is 1.75 and gives a run,
        // which a `down` still at 2.1 would turn straight back into a walk.
        if (motion.smoothedAccel > 2.0f) up = 1.75f;
        if (motion.smoothedAccel > 0.5f) down = 1.5f;
    }
    if (gait == 1) {
        if (speed <= up) return 1;
        // Falls through to the run's test, so 5.5 m/s goes from walk to sprint in one call.
        gait = 2;
    }
    if (gait == 2) return speed > 5.3f ? 3 : (speed < down ? 1 : 2);
    return speed < 4.6f ? 2 : 3;
}

}  // namespace

bool AdvanceLocalMotion(LocalMotionState& motion, Engine::Vector4 position, float dt) {
    if (!motion.initialised) {
        Start(motion, position);
        return false;
    }
    if (dt <= 0.0005f) return false;
    float raw = std::sqrt(HorizontalDistanceSquared(motion.lastPosition, position)) / dt;
    motion.lastPosition = position;
    if (raw > kTeleportSpeed) {
        // `moving` stays as it was; with raw at 0, a teleport while moving counts as a still
        // frame.
        motion.smoothedSpeed = 0;
        motion.anchorPosition = position;
        raw = 0;
    }
    float previous = motion.smoothedSpeed;
    // The cap keeps a long frame from overshooting: 1/60 s closes a fifth of the gap, 1/12 s or
    // more closes it all.
    motion.smoothedSpeed = previous + (raw - previous) * std::min(12 * dt, 1.0f);
    motion.smoothedAccel += ((motion.smoothedSpeed - previous) / dt - motion.smoothedAccel) * std::min(30 * dt, 1.0f);
    if (motion.moving) {
        motion.stillTimer = raw < kStopSpeed ? motion.stillTimer + dt : 0;
        if (motion.stillTimer < kStopTime) return false;
        motion.moving = false;
        motion.smoothedSpeed = 0;
        motion.anchorPosition = position;
        return true;
    }
    if (raw > kStartSpeed && HorizontalDistanceSquared(motion.anchorPosition, position) > kStartDistanceSquared) {
        motion.moving = true;
        motion.stillTimer = 0;
        // Smoothing alone would start low: 5 cm in 1/60 s is 3 m/s, smoothed to 0.6, so half the
        // raw speed, 1.5, is taken.
        motion.smoothedSpeed = std::max(0.5f * raw, motion.smoothedSpeed);
        return true;
    }
    if (raw < kStandSpeed) motion.anchorPosition = position;
    return false;
}

uint8_t LocalGaitClass(const LocalMotionState& motion, int32_t moveFlags, bool gaitIntent) {
    if (!motion.moving) return 0;
    uint8_t bySpeed = ClassBySpeed(motion, moveFlags, gaitIntent);
    if (!gaitIntent) return (moveFlags & kMoveSprint) && motion.smoothedSpeed > 3.0f ? 3 : bySpeed;
    if (moveFlags & kMoveSprint) return 3;
    if (moveFlags & kMoveHeldWalk) return 1;
    if (bySpeed == 3 && motion.smoothedSpeed < 5.3f) return 2;
    return bySpeed;
}

}  // namespace Vantorel
