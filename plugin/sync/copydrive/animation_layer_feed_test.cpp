/*
 * Drives ComputeLayerFeed frame by frame with made-up motion and checks both the returned feed and
 * the memory left in AnimLayerState. Two helpers carry the cases: Walking builds the input for one
 * frame, and Feed repeats that input over a stretch of time on the same state. Since the state
 * carries easing, clocks and stages from call to call, a case is a sequence whose order matters,
 * and a fresh state marks a new copy. The expected numbers lean on the male clip set and on the
 * default tuning wherever a case passes none of its own.
 */
#include "plugin/sync/copydrive/animation_layer_feed.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantorel {
namespace {

constexpr float kDt = 1.0f / 60;

const LayerClipSet& Male() { return LayerClipSetOf(1); }

// Leaves everything else at its default: on the ground, unarmed, unpaused, and gait -1, so that no
// gait class is given. Cases change single fields afterwards.
AnimLayerInput Walking(float speed, float moveAngle = 0) {
    AnimLayerInput in;
    in.dt = kDt;
    in.speed = speed;
    in.moveAngle = moveAngle;
    in.active = true;
    return in;
}

// Returns the last frame's feed only, while s keeps the effect of all frames. The frame count is
// rounded, so 0.03 s at 1/60 s gives 2 frames (0.033 s), and a time under half a frame runs none
// and returns the default feed. in.dt must not be 0 or NaN, as it divides.
AnimLayerFeed Feed(AnimLayerState& s, const AnimLayerInput& in, float seconds, const AnimLayerTuning& tuning = {}) {
    AnimLayerFeed feed;
    for (int i = 0; i < static_cast<int>(std::lround(seconds / in.dt)); ++i) feed = ComputeLayerFeed(s, in, Male(), tuning);
    return feed;
}

// The exact comparison with 0 matters: an easing that merely came near 0 would leave a trace of
// walk in the blend of a standing body.
TEST(AnimLayerFeed, ABodyAtAWalkingPaceCountsAsStandingUpTo015MetresASecondAndItsTierFallsToExactlyZero) {
    AnimLayerState s;
    Feed(s, Walking(1.0f), 1);
    ASSERT_GT(s.tier, 0.5f);
    AnimLayerFeed feed = Feed(s, Walking(0.15f), 0.2f);
    EXPECT_GT(s.tier, 0) << "the tier eases toward its target";
    EXPECT_LT(s.tier, 0.5f);
    feed = Feed(s, Walking(0.15f), 2);
    EXPECT_EQ(s.tier, 0.0f);
    EXPECT_EQ(feed.legSpeed, 0.0f);
    EXPECT_EQ(feed.rate, 1.0f);
}

TEST(AnimLayerFeed, TheSectorsAndTheirMixFollowTheDirectionOfTravel) {
    struct Case {
        float moveAngle;  // the facing against the course; the direction is its negative
        int32_t lo, hi;
        float dirMixA;
    } cases[] = {
        {-45, 1, 2, 1},      // exactly on sector 1: all on the odd sector
        {-90, 2, 3, 0},      // exactly on sector 2: all on the even one
        {-67.5f, 1, 2, 0.5f},
        {-10, 0, 1, 10.0f / 45},
        {10, 7, 0, 1 - 35.0f / 45},  // 350 degrees: between 7 and 0
    };
    // Each case has a fresh state and a single frame, so the first frame must take the direction
    // as it is, without easing from 0. Example: moveAngle -67.5 is direction 67.5, and 67.5 / 45 =
    // 1.5 lies halfway between sectors 1 and 2. At 350 degrees, sector 0 has the share 35/45, so
    // the odd slot with sector 7 gets the remaining 10/45.
    for (const Case& c : cases) {
        AnimLayerState s;
        AnimLayerFeed feed = ComputeLayerFeed(s, Walking(1.0f, c.moveAngle), Male(), {});
        EXPECT_EQ(feed.dirLow, c.lo) << c.moveAngle;
        EXPECT_EQ(feed.dirHigh, c.hi) << c.moveAngle;
        EXPECT_NEAR(feed.dirMixA, c.dirMixA, 1e-4) << c.moveAngle;
        EXPECT_EQ(feed.dirMixA, feed.dirMixB);
        EXPECT_EQ(static_cast<int32_t>(feed.dir0) % 2, 0) << "slot 0 plays the even sector";
        EXPECT_EQ(static_cast<int32_t>(feed.dir1) % 2, 1) << "slot 1 the odd one";
    }
}

TEST(AnimLayerFeed, ABodyFasterThanTheJogSprintsOnlyWithinTheConeAhead) {
    // Entry 16 is the jog straight ahead, the first of the eight jog directions.
    float jog = Male().gaits[16].speed;
    struct Case {
        float offAhead;
        bool sprints;
    } cases[] = {{0, true}, {29, true}, {31, false}, {-31, false}, {180, false}};
    for (const Case& c : cases) {
        AnimLayerState s;
        // moveAngle runs opposite to the direction, hence the minus sign. With the default
        // sprintCone of 30, 29 degrees is inside and 31 outside, on either side.
        Feed(s, Walking(jog + 1.5f, -c.offAhead), 3);
        if (c.sprints) {
            EXPECT_GT(s.tier, 2.5f) << c.offAhead;
        } else {
            EXPECT_LE(s.tier, 2.0f) << c.offAhead;
        }
    }
}

TEST(AnimLayerFeed, AtSteadySpeedsTheLegsMatchTheBodyWheneverThePlaybackRateCanMatchIt) {
    AnimLayerTuning tuning;
    // The sweep starts at 0.2 m/s because a body at 0.15 m/s or less counts as standing, and its
    // legs have no speed to match.
    for (float v = 0.2f; v <= 7.0f; v += 0.2f) {
        AnimLayerState s;
        AnimLayerFeed feed = Feed(s, Walking(v), 4, tuning);
        ASSERT_GT(feed.natural, 0.05f) << v;
        EXPECT_GE(feed.legSpeed, tuning.rateMin * feed.natural - 1e-3f) << v;
        EXPECT_LE(feed.legSpeed, tuning.rateMax * feed.natural + 1e-3f) << v;
        float wanted = v / feed.natural;
        // Slip can vanish only while the wanted rate is inside the limits. With a blend of 2 m/s
        // natural speed and rates 0.75 to 1.5, the legs cover 1.5 to 3 m/s; outside that the rate
        // stops at its limit and slip is the remainder.
        if (wanted > tuning.rateMin && wanted < tuning.rateMax) {
            EXPECT_LT(std::fabs(feed.slip), 0.02f) << v;
        }
        EXPECT_NEAR(feed.slip, feed.legSpeed - v, 1e-5f);
    }
}

TEST(AnimLayerFeed, TheWalkSpeedsUpBeforeTheBlendTowardTheJogBegins) {
    float walk = Male().gaits[0].speed;
    AnimLayerState s;
    // The default walkRate is 1.35: at 1.2 times its natural speed the walk clip just plays
    // faster, at 1.6 times the jog has to be blended in.
    Feed(s, Walking(walk * 1.2f), 3);
    EXPECT_NEAR(s.tier, 1.0f, 1e-3f) << "within the walk's speed-up";
    Feed(s, Walking(walk * 1.6f), 3);
    EXPECT_GT(s.tier, 1.05f);
    EXPECT_LT(s.tier, 2.0f);
}

TEST(AnimLayerFeed, AShortHopNeverEntersTheAirAndALongFallLandsHardWhenFast) {
    AnimLayerState s;
    Feed(s, Walking(3), 1);
    AnimLayerInput air = Walking(3);
    air.inAir = true;
    // Two frames, 0.033 s, which is less than the default airDelay of 0.04 s.
    Feed(s, air, 0.03f);
    EXPECT_EQ(s.airStage, 0) << "0.03 s in the air";
    Feed(s, Walking(3), 0.5f);

    Feed(s, air, 1.2f);
    ASSERT_EQ(s.airStage, 1);
    EXPECT_EQ(s.airClip, 1) << "a jump ahead";
    // One frame on the ground is enough to enter the landing; unlike the take-off, it waits for no
    // delay.
    ComputeLayerFeed(s, Walking(3), Male(), {});
    EXPECT_EQ(s.airStage, 2);
    EXPECT_EQ(s.landClip, 6);

    AnimLayerState slow;
    Feed(slow, Walking(1.5f), 1);
    // Only the speed differs from the fall above, the time in the air being the same 1.2 s. So it
    // is the speed that picks landing clip 6 at 3 m/s and keeps the air clip at 1.5 m/s.
    air.speed = 1.5f;
    Feed(slow, air, 1.2f);
    ComputeLayerFeed(slow, Walking(1.5f), Male(), {});
    EXPECT_EQ(slow.landClip, slow.airClip) << "a slow landing keeps its clip";

    AnimLayerState standing;
    air.speed = 0;
    Feed(standing, air, 0.2f);
    EXPECT_EQ(standing.airClip, 0) << "a standing jump";
    AnimLayerTuning noAir;
    noAir.air = false;
    AnimLayerState off;
    AnimLayerFeed feed = Feed(off, air, 0.5f, noAir);
    EXPECT_EQ(off.airStage, 0);
    EXPECT_EQ(feed.airWeight, 0.0f);
}

TEST(AnimLayerFeed, AStartStepPlaysOnlyAfterStandingLongEnoughAndEndsWhenTheCourseTurnsAway) {
    AnimLayerState s;
    Feed(s, Walking(0), 0.5f);
    ComputeLayerFeed(s, Walking(1.2f), Male(), {});
    EXPECT_EQ(s.edgeMode, 1);
    EXPECT_EQ(s.edgeClip, 0) << "a walking start ahead";

    // A new state already counts 1 s of standing, so 0.5 s more makes 1.5 s and 1.1 s more makes
    // 2.1 s, on either side of the 2 s asked for here.
    AnimLayerTuning patient;
    patient.edgeStill = 2;
    AnimLayerState brief;
    Feed(brief, Walking(0), 0.5f, patient);
    ComputeLayerFeed(brief, Walking(1.2f), Male(), patient);
    EXPECT_EQ(brief.edgeMode, 0) << "1.5 s of standing is not enough with edgeStill 2";
    AnimLayerState longer;
    Feed(longer, Walking(0), 1.1f, patient);
    ComputeLayerFeed(longer, Walking(1.2f), Male(), patient);
    EXPECT_EQ(longer.edgeMode, 1);

    AnimLayerState running;
    Feed(running, Walking(0), 0.5f);
    // Direction 90 is quadrant 1, and gait 2 selects the running starts, which begin at clip 4: 4
    // + 1 = 5.
    AnimLayerInput jog = Walking(3.5f, -90);
    jog.gait = 2;
    ComputeLayerFeed(running, jog, Male(), {});
    EXPECT_EQ(running.edgeClip, 5) << "a running start to the side";
    // The direction goes from 90 to 270 degrees, far over the default startTurnLimit of 60. Half a
    // second also leaves time for the weight to fade fully to 0.
    Feed(running, Walking(3.5f, 90), 0.5f);
    EXPECT_EQ(running.edgeMode, 0) << "the course turned more than 60 degrees";
    EXPECT_EQ(running.edgeWeight, 0.0f);
}

TEST(AnimLayerFeed, AStopStepTakesTheClipWhoseFootPhaseIsNearestTheGaitPhase) {
    AnimLayerState s;
    Feed(s, Walking(1.2f), 1.5f);
    // Taken before the stopping frame, since the choice of clip depends on the phase the feet have
    // at that moment. The phase counts whole cycles up to 30, so only its fraction compares with a
    // footPhase.
    float foot = s.phase - std::floor(s.phase);
    ComputeLayerFeed(s, Walking(0), Male(), {});
    ASSERT_EQ(s.edgeMode, 2);
    ASSERT_GE(s.edgeClip, 8);
    ASSERT_LE(s.edgeClip, 9) << "a walking stop ahead";
    int32_t other = s.edgeClip == 8 ? 9 : 8;
    // The distance goes around the cycle: phases 0.95 and 0.05 are 0.1 apart, not 0.9.
    auto gap = [&](int32_t clip) {
        float d = std::fabs(Male().edges[clip].footPhase - foot);
        return std::min(d, 1 - d);
    };
    // The slack covers the phase moving on within the stopping frame: at one cycle per second,
    // 1/60 s shifts it by about 0.017.
    EXPECT_LE(gap(s.edgeClip), gap(other) + 0.02f);
    Feed(s, Walking(0), 2);
    EXPECT_EQ(s.edgeMode, 0) << "the step ended";
}

TEST(AnimLayerFeed, ThePassThroughValuesAreClampedAndNonFiniteInputIsReplaced) {
    AnimLayerState s;
    AnimLayerInput in = Walking(NAN);
    in.dt = NAN;
    in.travWeight = 3;
    in.travClip = -2;
    in.travStage = 7;
    in.travTime = INFINITY;
    in.strikeWeight = 0.5f;
    in.strikeClip = 40;
    AnimLayerFeed feed = ComputeLayerFeed(s, in, Male(), {});
    EXPECT_EQ(feed.travWeight, 1.0f);
    EXPECT_EQ(feed.travClip, 0.0f);
    EXPECT_EQ(feed.travStage, 2.0f);
    EXPECT_EQ(feed.travTime, 0.0f);
    EXPECT_EQ(feed.strikeClip, 20.0f);
    EXPECT_EQ(feed.strikeWeight, 0.5f);
    EXPECT_EQ(s.tier, 0.0f) << "a speed that is not a number stands";
    // The idle clock shows which step stood in for the NaN dt: 0.016 s.
    EXPECT_NEAR(s.idleClock, 0.016f, 1e-6f);
    for (float value : LayerFieldValues(feed)) EXPECT_TRUE(std::isfinite(value));
}

TEST(AnimLayerFeed, ThePauseAndTheFlagsSetTheWeights) {
    AnimLayerState s;
    AnimLayerFeed feed = Feed(s, Walking(1), 2);
    EXPECT_NEAR(feed.lowerWeight, 1, 1e-3f);
    EXPECT_NEAR(feed.fullWeight, 1, 1e-3f);
    // The same state goes on through all three parts, so the weights have to move from where the
    // part before left them.
    AnimLayerInput armed = Walking(1);
    armed.armed = true;
    feed = Feed(s, armed, 2);
    EXPECT_NEAR(feed.fullWeight, 0, 1e-3f) << "an armed body keeps its own upper body";
    AnimLayerInput paused = Walking(1);
    paused.paused = true;
    feed = Feed(s, paused, 1);
    EXPECT_EQ(feed.lowerWeight, 0.0f);
    EXPECT_FALSE(feed.active);
}

TEST(AnimLayerFeed, AirClipTimesScaleWithTheSetsClipLengths) {
    LayerClipSet longer = Male();
    // Doubling holds only while clip 1 of the male set is 1.0333 s long; if that length changes,
    // this number has to follow.
    longer.air[1] = 2 * 1.0333f;
    AirClipTimes base = AirClipTiming(Male(), 1), scaled = AirClipTiming(longer, 1);
    EXPECT_NEAR(scaled.loopEnd, 2 * base.loopEnd, 1e-5f);
    EXPECT_NEAR(scaled.landEnd, 2 * base.landEnd, 1e-5f);
    EXPECT_LE(AirClipTiming(Male(), 7).landEnd, Male().air[7]) << "never past the clip's end";
    // There are 8 air clips, so index 12 is read as 7, the last one.
    EXPECT_EQ(AirClipTiming(Male(), 12).landEnd, AirClipTiming(Male(), 7).landEnd) << "the index is clamped";
}

}  // namespace
}  // namespace Vantorel
