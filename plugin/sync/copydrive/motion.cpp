/*
 * Turns one frame's sample of a copy into a motion plan. PlanCopyMotion sorts the frame into
 * walking, pausing within a walk, or standing. Walk derives the course, the step direction, style
 * and action and, with locomotionV2, the gait and the bend; a pause repeats the last style and
 * action; Stand winds the walk down. The timers, the held direction and the last gait live in
 * CopyDriveFields, so each copy needs its own record and one call per frame with that frame's dt.
 */
#include "plugin/sync/copydrive/motion.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/base/angle.h"
#include "plugin/core/base/options.h"

namespace Vantorel {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = 180 / kPi;

enum Direction : int32_t { kForward = 0, kBack = 1, kFirstSide = 2, kOtherSide = 3 };

// The step direction by the sector of the course against the heading (sector 0 straight ahead).
constexpr Direction kSlowTable[8] = {kForward, kForward, kFirstSide, kBack, kBack, kBack, kOtherSide, kForward};
// At speed the side sectors 2 and 6 step forward, so the body turns into its course; sectors 3 to
// 5 still walk backwards.
constexpr Direction kFastTable[8] = {kForward, kForward, kForward, kBack, kBack, kBack, kForward, kForward};
constexpr Direction kUnarmedBackTable[8] = {kForward, kForward, kForward, kBack, kBack, kBack, kForward, kForward};

constexpr float kMovingSpeed = 0.2f;     // m/s with an intent
constexpr float kPauseTime = 0.3f;       // s of standing that still count as a walk
constexpr float kCourseSpeed = 0.5f;     // m/s below which the course is kept
constexpr float kDirectionDelay = 0.1f;  // s a new direction must last
constexpr float kStartTime = 0.45f;      // s of a walk that play the start clip
constexpr float kStopAfter = 0.6f;       // s of walking before a stop clip plays
constexpr float kStopTime = 0.5f;        // s the stop clip plays at most
// Wider than the 22.5 deg half width of a sector, which gives neighbours a 7.5 deg overlap and
// stops flicker at their border.
constexpr float kSectorKeep = 30;        // deg from the kept sector's centre

Direction CurrentDirection(const CopyDriveFields& d) {
    if (d.backward) return kBack;
    if (d.side == 1) return kFirstSide;
    if (d.side == 2) return kOtherSide;
    return kForward;
}

// Keeps backward and side exclusive; CurrentDirection and DirectionOffset test backward first and
// rely on that.
void SetDirection(CopyDriveFields& d, Direction direction) {
    d.backward = direction == kBack;
    d.side = direction == kFirstSide ? 1 : direction == kOtherSide ? 2 : 0;
}

// An armed copy strafes even when crouching; an unarmed one needs the option and must stand
// upright.
bool StrafesBy(const MotionInput& in, const MotionSettings& s) { return in.armed || (s.strafe && !in.crouching); }

Direction SectorDirection(CopyDriveFields& d, float rel, float speed, bool hadCourse, const MotionInput& in,
                          const MotionSettings& s) {
    float c = std::fmod(rel + 360, 360.0f);
    bool keep = hadCourse && d.sector >= 0 && std::fabs(AngleDelta(d.sector * 45.0f, c)) <= kSectorKeep;
    // Sectors are centred on multiples of 45 deg: 70 gives floor(92.5 / 45) = 2, and 350 gives 8,
    // which wraps to 0. A copy already in sector 1 keeps it at 70, being 25 deg from its centre.
    if (!keep) d.sector = static_cast<int32_t>(std::floor((c + 22.5f) / 45)) % 8;
    if (StrafesBy(in, s)) {
        // Side speed times the highest rate, the fastest a side step can keep up with. A side step
        // under way gets 15 % more, so a speed near the limit does not toggle it: 1.5 * 1.5 = 2.25
        // to enter, about 2.59 to leave.
        float sideLimit = s.gait.p[4] * s.gait.p[6] * (d.side != 0 ? 1.15f : 1);
        return speed < sideLimit ? kSlowTable[d.sector] : kFastTable[d.sector];
    }
    return s.backUnarmed ? kUnarmedBackTable[d.sector] : kForward;
}

Direction SideOf(float rel) { return rel > 0 ? kFirstSide : kOtherSide; }

Direction AngleDirection(const CopyDriveFields& d, float rel, float speed, const MotionInput& in,
                         const MotionSettings& s) {
    float w = std::fabs(rel);
    bool backHeld = (d.backward && w > 105) || w > 120;
    if (!StrafesBy(in, s)) return s.backUnarmed && ((d.backward && w > 100) || w > 125) ? kBack : kForward;
    if (speed >= s.strafeSpeed * s.rateMax * (d.side != 0 ? 1.2f : 1)) return backHeld ? kBack : kForward;
    if (d.side != 0) {
        if (w > 55 && w < 125) return SideOf(rel);
        return w > 120 ? kBack : kForward;
    }
    if (w > 67.5f && w < 112.5f) return SideOf(rel);
    return backHeld ? kBack : kForward;
}

// A new direction holds only once it has lasted; the first one of a walk at once.
void TakeDirection(CopyDriveFields& d, Direction wanted, bool hadCourse, float dt) {
    if (wanted == CurrentDirection(d)) {
        d.sideTimer = 0;
        return;
    }
    // Counts the time the wanted direction differs from the held one; a single frame of agreement
    // resets it above.
    d.sideTimer += dt;
    if (hadCourse && d.sideTimer < kDirectionDelay) return;
    d.sideTimer = 0;
    SetDirection(d, wanted);
}

void StyleAndAction(CopyDriveFields& d, const MotionInput& in, const MotionSettings& s, MotionPlan& plan) {
    if (d.side != 0) {
        plan.style = 2;
        plan.action = d.side == 1 ? 8 : 9;
    } else if (d.backward) {
        plan.style = 2;
        plan.action = 6;
    } else {
        plan.style = in.intent == 1 ? 2 : in.intent == 2 ? s.jogStyle : 4;
        plan.action = s.transitions && d.movingTime < kStartTime ? 1 : 3;
    }
}

// Runs after StyleAndAction because the action selects the branch. Back and side steps keep their
// style 2; a forward walk has its style replaced by the gait's. A new walk passes 0 as the current
// gait, so the previous walk has no say.
void ChooseGait(CopyDriveFields& d, const MotionInput& in, float speed, bool hadCourse, const MotionSettings& s,
                MotionPlan& plan) {
    const GaitParameters& p = s.gait;
    GaitRecord gait;
    if (plan.action == 6 || plan.action == 8 || plan.action == 9) {
        gait = DirectionalGait(plan.action == 6, speed, p);
    } else if (s.gaitIntent && in.gaitSent) {
        gait = SelectGaitForIntent(hadCourse ? d.gait : 0, speed, p, in.intent);
        plan.style = gait.style;
    } else {
        gait.gait = SelectGait(hadCourse ? d.gait : 0, speed, p);
        gait.style = gait.gait <= 2 ? 2 : gait.gait;
        // Gaits up to 2 use the walk speed p[0], gait 3 the jog speed p[1], gait 4 the sprint
        // speed p[2].
        gait.referenceSpeed = p.p[gait.gait <= 2 ? 0 : gait.gait - 2];
        GaitPlaybackRate(gait, speed, p);
        plan.style = gait.style;
    }
    d.gait = gait.gait;
    d.gaitRate = gait.rate;
    d.gaitFootScale = gait.footScale;
}

// How much the course bends per metre and how steeply the copy climbs, both smoothed.
void Bend(CopyDriveFields& d, const MotionInput& in, float speed, float dt) {
    float yawRate = d.previousCourse ? AngleDelta(d.previousCourseYaw, d.courseYaw) / std::max(0.001f, dt) : 0;
    // Smoothing share per frame: about 0.13 at 60 frames a second, and 1 from 0.125 s on, so a
    // long frame cannot overshoot.
    float k = std::min(1.0f, 8 * dt);
    // Degrees per second over metres per second, in radians: 45 deg/s at 2 m/s is 0.785 / 2 = 0.39
    // per metre.
    float curvature = speed > kCourseSpeed ? std::clamp(yawRate / kDegrees / speed, -2.0f, 2.0f) : 0;
    float incline =
        !in.animVertical && speed > kCourseSpeed ? std::clamp(std::atan2(in.animVz, speed) * kDegrees, -45.0f, 45.0f) : 0;
    d.curvature += k * (curvature - d.curvature);
    d.incline += k * (incline - d.incline);
    d.previousCourseYaw = d.courseYaw;
    d.previousCourse = true;
}

void Walk(CopyDriveFields& d, const MotionInput& in, float speed, float dt, const MotionSettings& s, MotionPlan& plan) {
    // Read before the course is set below: it tells the first frame of a walk, which takes its
    // direction without delay.
    bool hadCourse = d.course;
    if (speed > kCourseSpeed || !d.course) {
        d.courseYaw = VelocityHeading(in.animVx, in.animVy);
        d.course = true;
    }
    float rel = AngleDelta(in.sampleYaw, d.courseYaw);
    Direction wanted =
        s.locomotionV2 ? SectorDirection(d, rel, speed, hadCourse, in, s) : AngleDirection(d, rel, speed, in, s);
    TakeDirection(d, wanted, hadCourse, dt);
    float course = d.courseYaw;
    if (s.runTurn) {
        bool ownVelocity = std::hypot(in.vx, in.vy) > kCourseSpeed;
        float heading = ownVelocity ? VelocityHeading(in.vx, in.vy) : d.courseYaw;
        course = SmoothYawLead(d.runTurnLead, heading, speed, dt, s.turnTime, 0, 0).yaw;
    }
    // Needs the direction that TakeDirection has just settled. A first-side step on course 90 gets
    // 90 - 90 = 0, so the body keeps facing 0.
    plan.heading = course + DirectionOffset(d);
    d.movingTime += dt;
    d.stopTime = 0;
    StyleAndAction(d, in, s, plan);
    if (s.locomotionV2) {
        ChooseGait(d, in, speed, hadCourse, s, plan);
        Bend(d, in, speed, dt);
    }
    // Stored last, since ChooseGait may have replaced the style; pauses and the stop clip replay
    // these.
    d.lastStyle = plan.style;
    d.lastAction = plan.action;
}

void Stand(CopyDriveFields& d, const MotionInput& in, float dt, const MotionSettings& s, MotionPlan& plan) {
    d.backward = false;
    d.side = 0;
    d.sideTimer = 0;
    d.course = false;
    plan.heading = in.sampleYaw;
    d.stopTime += dt;
    if (s.transitions && d.movingTime > kStopAfter && d.stopTime < kStopTime) {
        plan.style = d.lastStyle;
        plan.action = 2;
    }
    // movingTime outlives the walk until here because the stop clip's condition reads it.
    if (d.stopTime >= kStopTime) d.movingTime = 0;
}

}  // namespace

float VelocityHeading(float vx, float vy) { return std::atan2(-vx, vy) * kDegrees; }

GaitParameters GaitParametersFromOptions() {
    const OptionsRecord& o = Options();
    GaitParameters g;
    g.p[0] = o.loco_walk_speed;
    g.p[1] = std::max(1.2f * g.p[0], o.loco_jog_speed);
    // Holds each forward gait at least 20 % above the one below: a walk speed of 2 lifts a lower
    // jog setting to 2.4.
    g.p[2] = std::max(1.2f * g.p[1], o.loco_sprint_speed);
    g.p[3] = o.loco_back_speed;
    g.p[4] = o.loco_side_speed;
    g.p[5] = o.loco_rate_min;
    g.p[6] = o.loco_rate_max;
    g.p[7] = o.loco_back_rate_max;
    g.p[8] = o.loco_foot_share;
    g.p[9] = 0.6f;
    g.p[10] = 1.15f;
    g.p[11] = 0.08f;
    return g;
}

MotionSettings MotionSettingsFromOptions() {
    const OptionsRecord& o = Options();
    MotionSettings s;
    s.locomotionV2 = o.locomotion_v2;
    s.strafe = o.copydrive_strafe;
    s.strafeSpeed = o.copydrive_strafe_speed;
    s.rateMax = o.copydrive_rate_max;
    s.backUnarmed = o.copydrive_back_unarmed;
    s.transitions = o.copydrive_trans;
    s.jogStyle = o.copydrive_jog;
    s.gaitIntent = o.gait_intent;
    s.runTurn = o.run_turn;
    s.turnTime = o.copydrive_turn_time;
    s.gait = GaitParametersFromOptions();
    return s;
}

float DirectionOffset(const CopyDriveFields& drive) {
    if (drive.backward) return 180;
    if (drive.side == 1) return -90;
    if (drive.side == 2) return 90;
    return 0;
}

MotionPlan PlanCopyMotion(CopyDriveFields& d, const MotionInput& in, float speed, float dt, const MotionSettings& s) {
    MotionPlan plan;
    plan.moving = in.intent != 0 && speed > kMovingSpeed;
    if (plan.moving) {
        d.stillTime = 0;
    } else {
        d.stillTime += dt;
    }
    // A pause needs a walk to belong to and an intent still set; with intent 0 the copy stands at
    // once.
    plan.drivenAsMoving = plan.moving || (d.movingTime > 0 && d.stillTime < kPauseTime && in.intent != 0);
    if (plan.moving) {
        Walk(d, in, speed, dt, s, plan);
    } else if (plan.drivenAsMoving) {
        plan.style = d.lastStyle;
        plan.action = d.lastAction;
        plan.heading = d.course ? d.courseYaw + DirectionOffset(d) : in.sampleYaw;
    } else {
        Stand(d, in, dt, s, plan);
    }
    // Must follow Walk and Stand, which set or clear the side. The linger is 1 s during a side
    // step, runs down while standing and drops to 0 on walking another way.
    if (d.side != 0) {
        d.strafeLinger = 1;
    } else if (plan.drivenAsMoving) {
        d.strafeLinger = 0;
    } else {
        d.strafeLinger = std::max(0.0f, d.strafeLinger - dt);
    }
    if (!(s.runTurn && plan.moving)) d.runTurnLead = {};
    plan.rate = d.gaitRate;
    plan.footScale = d.gaitFootScale;
    return plan;
}

}  // namespace Vantorel
