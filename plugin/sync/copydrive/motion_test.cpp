/*
 * Runs PlanCopyMotion frame by frame at 60 frames a second and checks both the plan and the record
 * it leaves. A Walker holds one copy's record, settings and input; a test sets a course with Along
 * or Stand, then advances with Frame or For, so timers build up across calls as in the game. The
 * cases cover pauses, start and stop clips, the delay of a new direction, direction by angle and
 * by sector, gaits, bend and strafe linger.
 */
#include "plugin/sync/copydrive/motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantorel {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kPi = 3.14159265358979f;

GaitParameters Gaits() {
    GaitParameters g;
    // The tests' limits follow from these: p[4] * p[6] = 1.5 * 1.5 = 2.25 m/s is where a sector
    // side step turns into a forward walk.
    g.p = {1.55f, 3.4f, 5.6f, 1.2f, 1.5f, 0.6f, 1.5f, 1.0f, 1.0f, 0.6f, 1.15f, 0.08f};
    return g;
}

// One copy's frames: its record and the input it walks with.
class Walker {
public:
    explicit Walker(MotionSettings s) : settings(s) {}

    // Walks along `course` (deg) at `speed` with the body facing `yaw`.
    void Along(float course, float speed, float yaw = 0, int32_t intent = 1) {
        // The inverse of VelocityHeading: course 90 gives a velocity along -x. Both velocities are
        // equal, so the run turn's choice between them makes no difference here.
        in.vx = in.animVx = -std::sin(course * kPi / 180) * speed;
        in.vy = in.animVy = std::cos(course * kPi / 180) * speed;
        in.sampleYaw = yaw;
        in.intent = intent;
        this->speed = speed;
    }
    // Intent 0 skips the pause, so the copy stands from the next frame on.
    void Stand() { Along(0, 0, in.sampleYaw, 0); }

    MotionPlan Frame() { return PlanCopyMotion(drive, in, speed, kDt, settings); }
    // The plan after `seconds` of frames.
    MotionPlan For(float seconds) {
        MotionPlan plan;
        // Rounded, because 0.5 s over a float sixtieth may come out just under 30 and would lose a
        // frame if truncated.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) plan = Frame();
        return plan;
    }

    MotionSettings settings;
    CopyDriveFields drive;
    MotionInput in;
    float speed = 0;
};

// The second argument sets the strafe option; in.armed stays false, so strafing here comes from
// the setting alone.
MotionSettings Settings(bool v2, bool armedStrafe = false) {
    MotionSettings s;
    s.locomotionV2 = v2;
    s.strafe = armedStrafe;
    s.gait = Gaits();
    return s;
}

TEST(CopyDriveMotion, ASlowDriftIsNotAWalkAndAShortPauseKeepsTheWalkGoing) {
    Walker w(Settings(false));
    // Below the 0.2 m/s limit, and with no walk before it there is nothing to pause, so the plan
    // is that of standing.
    w.Along(0, 0.15f);
    MotionPlan drift = w.Frame();
    EXPECT_FALSE(drift.moving);
    EXPECT_FALSE(drift.drivenAsMoving);
    EXPECT_EQ(drift.action, 0);

    w.Along(0, 1.4f);
    MotionPlan walk = w.For(0.5f);
    EXPECT_TRUE(walk.moving);
    EXPECT_EQ(walk.style, 2);
    EXPECT_EQ(walk.action, 3);

    // The intent stays 1, which makes this a pause. After 0.25 s it still counts as the walk; 0.1
    // s more passes the 0.3 s limit.
    w.Along(0, 0.1f, 0, 1);
    MotionPlan pause = w.For(0.25f);
    EXPECT_FALSE(pause.moving);
    EXPECT_TRUE(pause.drivenAsMoving) << "a pause under 0.3 s";
    EXPECT_EQ(pause.style, 2);
    EXPECT_EQ(pause.action, 3) << "the last action goes on";
    MotionPlan stopped = w.For(0.1f);
    EXPECT_FALSE(stopped.drivenAsMoving);
    EXPECT_EQ(stopped.action, 0);
}

TEST(CopyDriveMotion, WithTransitionsAWalkStartsWithItsStartClipAndEndsWithItsStopClip) {
    MotionSettings s = Settings(false);
    s.transitions = true;
    Walker w(s);
    w.Along(0, 1.4f);
    int starts = 0;
    for (int i = 0; i < 42; ++i) starts += w.Frame().action == 1;  // 0.7 s
    // One frame of tolerance covers the rounding of the summed frame times.
    EXPECT_NEAR(starts * kDt, 0.45f, kDt) << "the first 0.45 s";
    EXPECT_EQ(w.Frame().action, 3);

    w.Stand();
    int stops = 0;
    MotionPlan plan;
    // A full second, twice the stop clip's 0.5 s, so the end state after the clip is reached as
    // well.
    for (int i = 0; i < 60; ++i) {
        plan = w.Frame();
        if (plan.action == 2) {
            ++stops;
            EXPECT_EQ(plan.style, 2);
        }
    }
    EXPECT_NEAR(stops * kDt, 0.5f, kDt) << "until 0.5 s after the stop";
    EXPECT_EQ(plan.action, 0);
    EXPECT_FLOAT_EQ(w.drive.movingTime, 0);

    Walker brief(s);
    brief.Along(0, 1.4f);
    brief.For(0.5f);
    brief.Stand();
    EXPECT_EQ(brief.Frame().action, 0) << "a walk of 0.6 s or less stops without its clip";
}

TEST(CopyDriveMotion, ADirectionChangeHoldsOnlyAfterItLastedATenthOfASecond) {
    // 1 m/s lies below the 1.5 * 1.3 = 1.95 at which AngleDirection gives up side steps.
    Walker w(Settings(false, true));  // strafes, at side-step speed
    w.Along(0, 1.0f);
    EXPECT_EQ(w.For(0.2f).action, 3);
    w.Along(90, 1.0f);
    EXPECT_EQ(w.For(0.05f).action, 3);
    // One frame straight ahead clears the 0.05 s gathered so far. Without that reset the next 0.08
    // s would make about 0.13 s and the side step would begin too early.
    w.Along(0, 1.0f);
    EXPECT_EQ(w.Frame().action, 3);
    w.Along(90, 1.0f);
    MotionPlan early = w.For(0.08f);
    EXPECT_EQ(early.action, 3) << "the timer started again";
    MotionPlan side = w.For(0.05f);
    EXPECT_EQ(side.action, 8);
    EXPECT_EQ(side.style, 2);
    EXPECT_FLOAT_EQ(side.heading, 90 - 90) << "faces its body heading while it steps to the side";
}

// One row of the direction table: the settings, course and speed, then the action and heading
// offset expected after a single frame.
struct DirectionCase {
    const char* name;
    bool v2;
    bool strafe;
    float course;  // deg against the body
    float speed;
    int32_t action;
    float offset;
};

class CopyDriveDirections : public testing::TestWithParam<DirectionCase> {};

TEST_P(CopyDriveDirections, TheStepDirectionFollowsTheCourseAgainstTheBody) {
    const DirectionCase& c = GetParam();
    Walker w(Settings(c.v2, c.strafe));
    w.Along(c.course, c.speed, 0);
    MotionPlan plan = w.Frame();  // the first course of a walk holds at once
    EXPECT_EQ(plan.action, c.action);
    EXPECT_FLOAT_EQ(DirectionOffset(w.drive), c.offset);
    // Compared modulo a full turn: for course 270 VelocityHeading yields -90, so the two sides
    // differ by 360.
    EXPECT_NEAR(std::remainder(plan.heading - c.course - c.offset, 360.0f), 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyDriveDirections,
    testing::Values(DirectionCase{"Ahead", false, false, 10, 1.4f, 3, 0},
                    DirectionCase{"UnarmedBack", false, false, 150, 1.4f, 6, 180},
                    DirectionCase{"UnarmedSideIsForward", false, false, 90, 1.4f, 3, 0},
                    DirectionCase{"StrafeFirstSide", false, true, 90, 1.0f, 8, -90},
                    DirectionCase{"StrafeOtherSide", false, true, -90, 1.0f, 9, 90},
                    DirectionCase{"StrafeFastSideIsForward", false, true, 90, 2.5f, 3, 0},
                    DirectionCase{"StrafeBack", false, true, 170, 1.0f, 6, 180},
                    DirectionCase{"SectorSlowFirstSide", true, true, 90, 1.0f, 8, -90},
                    DirectionCase{"SectorSlowOtherSide", true, true, 270, 1.0f, 9, 90},
                    DirectionCase{"SectorFastSideIsForward", true, true, 90, 3.0f, 3, 0},
                    DirectionCase{"SectorBack", true, true, 180, 1.0f, 6, 180},
                    DirectionCase{"SectorUnarmedBack", true, false, 140, 1.0f, 6, 180},
                    DirectionCase{"SectorUnarmedSideIsForward", true, false, 90, 1.0f, 3, 0}),
    [](const testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

TEST(CopyDriveMotion, ASectorIsKeptUntilTheCourseLeavesItBy30Degrees) {
    Walker w(Settings(true, true));
    w.Along(45, 1.0f);
    w.For(0.2f);
    EXPECT_EQ(w.drive.sector, 1);
    // 25 deg from the centre of sector 1, within the 30 deg that keep it. The fresh walker on the
    // same course has no sector to keep and lands in 2.
    w.Along(70, 1.0f);
    MotionPlan kept = w.For(0.3f);
    EXPECT_EQ(w.drive.sector, 1);
    EXPECT_EQ(kept.action, 3);

    Walker fresh(Settings(true, true));
    fresh.Along(70, 1.0f);
    EXPECT_EQ(fresh.Frame().action, 8);
    EXPECT_EQ(fresh.drive.sector, 2);

    // Now 35 deg off, so the sector changes, and 0.2 s outlasts the 0.1 s delay of the new
    // direction.
    w.Along(80, 1.0f);
    MotionPlan left = w.For(0.2f);
    EXPECT_EQ(w.drive.sector, 2);
    EXPECT_EQ(left.action, 8);
}

struct GaitCase {
    float speed;
    int32_t style;
};

TEST(CopyDriveMotion, TheGaitFollowsTheSpeedAndItsRateAndFootScaleAreKept) {
    for (GaitCase c : {GaitCase{1.4f, 2}, GaitCase{2.9f, 3}, GaitCase{6.0f, 4}}) {
        Walker w(Settings(true));
        // Intent 3 throughout: with gaitIntent off the style must come from the speed, not from
        // the intent.
        w.Along(0, c.speed, 0, 3);
        MotionPlan plan = w.For(0.2f);
        EXPECT_EQ(plan.style, c.style) << c.speed;
        EXPECT_EQ(plan.action, 3) << c.speed;
        // Starts from the gait already reached, so the rate and foot scale of the settled walk are
        // what is compared.
        GaitRecord expected = SelectGaitForIntent(w.drive.gait, c.speed, Gaits(), 0);
        EXPECT_FLOAT_EQ(plan.rate, expected.rate) << c.speed;
        EXPECT_FLOAT_EQ(plan.footScale, expected.footScale) << c.speed;
    }
    // Without the new locomotion the style follows the intent, at the rate of 1.
    Walker old(Settings(false));
    old.Along(0, 6.0f, 0, 2);
    MotionPlan jog = old.For(0.2f);
    EXPECT_EQ(jog.style, 3);
    EXPECT_FLOAT_EQ(jog.rate, 1);
    old.Along(0, 6.0f, 0, 3);
    EXPECT_EQ(old.Frame().style, 4);
}

TEST(CopyDriveMotion, ACurvingWalkBuildsUpItsCurvatureAndAClimbItsIncline) {
    Walker w(Settings(true));
    float course = 0;
    for (int i = 0; i < 120; ++i) {
        course += 45 * kDt;
        // The body turns with the course, so the copy walks straight ahead and only the bend
        // changes.
        w.Along(course, 2.0f, course);
        w.in.animVz = 0.5f;
        w.Frame();
    }
    EXPECT_NEAR(w.drive.curvature, 45 * kPi / 180 / 2, 0.02f) << "rad per metre";
    EXPECT_NEAR(w.drive.incline, std::atan2(0.5f, 2.0f) * 180 / kPi, 0.2f);

    w.in.animVertical = true;
    // The incline shrinks by about 13 % a frame, so 60 frames take 14 deg to under 0.01.
    w.For(1);
    EXPECT_NEAR(w.drive.incline, 0, 0.01f) << "in the air there is no slope";
}

TEST(CopyDriveMotion, TheStrafeLingersASecondAfterASideStep) {
    Walker w(Settings(false, true));
    w.Along(90, 1.0f);
    w.For(0.2f);
    EXPECT_FLOAT_EQ(w.drive.strafeLinger, 1);
    w.Stand();
    w.For(0.5f);
    EXPECT_NEAR(w.drive.strafeLinger, 0.5f, 0.02f);
    // 1.1 s in all since the side step; the linger is clamped at 0 rather than going negative.
    w.For(0.6f);
    EXPECT_FLOAT_EQ(w.drive.strafeLinger, 0);
    w.Along(90, 1.0f);
    w.For(0.2f);
    w.Along(0, 1.0f);
    // The side step holds for the first 0.1 s of the new course; once it gives way the linger
    // drops to 0 without a countdown.
    w.For(0.2f);
    EXPECT_FLOAT_EQ(w.drive.strafeLinger, 0) << "walking on ends it";
}

}  // namespace
}  // namespace Vantorel
