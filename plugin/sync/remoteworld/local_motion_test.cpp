/*
 * Checks the motion state machine and the gait classes as plain functions, with no engine or
 * session. The motion tests feed positions frame by frame through AdvanceLocalMotion, while the
 * gait test fills in a LocalMotionState by hand and asks LocalGaitClass once per case.
 */
#include "plugin/sync/remoteworld/local_motion.h"

#include <gtest/gtest.h>

namespace Vantorel {
namespace {

// The cases' distances are chosen for this frame length: a step of d metres is a raw speed of 60 *
// d m/s.
constexpr float kFrame = 1.0f / 60;

Engine::Vector4 At(float x, float y = 0) { return {x, y, 0, 1}; }

// A motion that has been walking east at `speed` for two seconds.
LocalMotionState Walking(float speed) {
    LocalMotionState motion;
    float x = 0;
    // The first call only records the starting place, so the 120 calls after it are the two
    // seconds of motion. Each closes a fifth of the gap to `speed`, which leaves the smoothed
    // speed practically equal to it.
    AdvanceLocalMotion(motion, At(x), kFrame);
    for (int frame = 0; frame < 120; ++frame) AdvanceLocalMotion(motion, At(x += speed * kFrame), kFrame);
    return motion;
}

TEST(LocalMotionTest, TheFirstSampleOnlyStartsTheState) {
    LocalMotionState motion;
    EXPECT_FALSE(AdvanceLocalMotion(motion, At(5, 5), kFrame));
    EXPECT_TRUE(motion.initialised);
    EXPECT_FALSE(motion.moving);
    EXPECT_EQ(motion.anchorPosition, At(5, 5));
}

TEST(LocalMotionTest, StartsStopsAndIgnoresWhatIsNoMotion) {
    struct Case {
        const char* name;
        float frameDt;
        Engine::Vector4 to;  // from (0, 0), still
        bool trigger;
        bool moving;
    };
    // A start needs both speed and distance. 5 cm is 3 m/s and 0.0025 m^2 from the anchor, over
    // both limits; 2 cm is 1.2 m/s but only 0.0004 m^2, under 0.0009; 0.8 cm is 0.48 m/s, just too
    // slow; 30 m is 1800 m/s, far over the teleport limit.
    const Case cases[] = {
        {"a step of 5 cm in a frame starts", kFrame, At(0.05f), true, true},
        {"a frame of 0.5 ms or less changes nothing", 0.0005f, At(1), false, false},
        {"more than 40 m/s is a teleport, not a start", kFrame, At(30), false, false},
        {"fast but within 3 cm of the anchor does not start", kFrame, At(0.02f), false, false},
        {"under 0.5 m/s does not start", kFrame, At(0.008f), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalMotionState motion;
        AdvanceLocalMotion(motion, At(0), kFrame);
        EXPECT_EQ(AdvanceLocalMotion(motion, c.to, c.frameDt), c.trigger);
        EXPECT_EQ(motion.moving, c.moving);
    }
}

TEST(LocalMotionTest, ATeleportMovesTheAnchorAndResetsTheSpeed) {
    LocalMotionState motion = Walking(3);
    ASSERT_GT(motion.smoothedSpeed, 2.9f);
    // 100 m in one frame is 6000 m/s. The old speed is dropped before smoothing and raw counts as
    // 0, so nothing of the 3 m/s is left.
    float x = motion.lastPosition.X + 100;
    AdvanceLocalMotion(motion, At(x), kFrame);
    EXPECT_EQ(motion.anchorPosition, At(x));
    EXPECT_LT(motion.smoothedSpeed, 0.01f);
}

TEST(LocalMotionTest, AStopNeedsFiftyMillisecondsBelowTheStopSpeed) {
    LocalMotionState motion = Walking(2);
    Engine::Vector4 here = motion.lastPosition;
    int framesToStop = 0;
    // The counter also goes up after the frame that reports the stop, so it includes that frame.
    // Three frames of 1/60 s just reach 0.05 s, and the bounds allow one more.
    for (bool stopped = false; !stopped && framesToStop < 20; ++framesToStop) stopped = AdvanceLocalMotion(motion, here, kFrame);
    EXPECT_GE(framesToStop, 3);  // 0.05 s of frames
    EXPECT_LE(framesToStop, 4);
    EXPECT_FALSE(motion.moving);
    EXPECT_EQ(motion.smoothedSpeed, 0);
    EXPECT_EQ(LocalGaitClass(motion, 0, false), 0);
}

TEST(LocalMotionTest, GaitClassesKeepTheirHysteresisAndFollowIntent) {
    struct Case {
        const char* name;
        uint8_t stored;
        float speed;
        float accel;
        int32_t flags;
        bool intent;
        uint8_t expected;
    };
    const Case cases[] = {
        {"walking slowly", 0, 1.5f, 0, 0, false, 1},
        {"from walk above 2.7 runs", 1, 2.8f, 0, 0, false, 2},
        {"a run keeps above 2.1", 2, 2.2f, 0, 0, false, 2},
        {"a run drops below 2.1", 2, 2.0f, 0, 0, false, 1},
        {"from walk straight to sprint above 5.3", 1, 5.5f, 0, 0, false, 3},
        {"a sprint at 5.0 stays a sprint", 3, 5.0f, 0, 0, false, 3},
        {"a sprint below 4.6 runs", 3, 4.5f, 0, 0, false, 2},
        {"with intent a sprint below 5.3 is sent as a run", 3, 5.0f, 0, 0, true, 2},
        {"the sprint bit gives a sprint at once with intent", 1, 2.0f, 0, kMoveSprint, true, 3},
        {"held walk gives a walk with intent", 2, 4.0f, 0, kMoveHeldWalk, true, 1},
        {"accelerating lowers the run threshold with intent", 1, 1.8f, 2.5f, 0, true, 2},
        {"without intent the sprint bit needs 3 m/s", 1, 2.5f, 0, kMoveSprint, false, 1},
        {"without intent the sprint bit above 3 m/s", 2, 3.2f, 0, kMoveSprint, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalMotionState motion;
        // A still motion has class 0 whatever its speed, so each case has to be moving to reach
        // the thresholds.
        motion.moving = true;
        motion.gait = c.stored;
        motion.smoothedSpeed = c.speed;
        motion.smoothedAccel = c.accel;
        EXPECT_EQ(LocalGaitClass(motion, c.flags, c.intent), c.expected);
    }
}

}  // namespace
}  // namespace Vantorel
