/*
 * Checks the gait arithmetic with plain numbers: no world, entity or clock is set up, so each test
 * passes its own speeds, yaws and time steps. The gait selection and rate tests are mostly tables
 * of cases run through one function with the shared Parameters(). The yaw lead, one-shot clip and
 * jump tests instead step a state object frame by frame, so the order of their calls matters: each
 * block goes on from what the block before left in the state.
 */
#include "plugin/sync/copydrive/gait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugin/core/base/angle.h"

namespace Vantorel {
namespace {

// Order matters, since the code reads p by index. The first three are the reference speeds of
// style 2, style 3 and style 4, then come the back and side speeds, the rate minimum and maximum,
// and at p[7] the rate maximum for back steps. The last one, 0.08, is the hysteresis.
GaitParameters Parameters() {
    GaitParameters g;
    g.p = {1.55f, 3.4f, 6.0f, 1.4f, 1.3f, 0.75f, 1.5f, 1.3f, 1.0f, 0.6f, 1.15f, 0.08f};
    return g;
}

// The style picks the word for the moving clip, so action 3 gives sprint_0 for style 4 and jog_0
// for style 3. Stopping from style 3 uses the walk clip, and style 0 with action 3 falls back to
// walk_0.
TEST(CopyGaitTest, ClipNamesFollowStyleAndAction) {
    struct Case {
        int32_t style, action;
        const char* clip;
    };
    const Case cases[] = {
        {2, 0, "idle_0"},          {4, 2, "sprint_to_idle_0"}, {3, 2, "walk_to_idle_0"}, {2, 4, "idle_to_idle_090"},
        {2, 6, "walk_180"},        {2, 8, "walk_270"},         {2, 9, "walk_090"},       {2, 19, "walk_to_idle_180"},
        {2, 21, "walk_to_idle_270"}, {2, 23, "walk_to_idle_090"}, {4, 24, "sprint_to_walk_0"}, {2, 26, "walk_to_sprint_0"},
        {4, 3, "sprint_0"},        {3, 3, "jog_0"},            {2, 1, "walk_0"},         {0, 3, "walk_0"},
    };
    for (const Case& c : cases) EXPECT_EQ(CopyClipName(c.style, c.action), c.clip) << c.style << "/" << c.action;
}

// The boundary between gaits 1 and 2 is 1.15 x 1.55 = 1.7825. Going up needs more than 1.925 and
// going down less than 1.640, so a speed between the two keeps whichever gait came before.
TEST(CopyGaitTest, GaitsChangeOnlyBeyondTheHysteresis) {
    struct Case {
        int32_t previous;
        float speed;
        int32_t gait;
    };
    const Case cases[] = {
        {1, 1.92f, 1}, {1, 1.93f, 2},  // up above 1.08 x 1.15 x 1.55
        {2, 1.65f, 2}, {2, 1.63f, 1},  // down below 0.92 x 1.15 x 1.55
        {1, 9.0f, 4},  {4, 0.5f, 1},   // at most four moves reach either end
        {0, 0.0f, 1},  {7, 9.0f, 4},   // an out-of-range previous gait is clamped first
    };
    for (const Case& c : cases) EXPECT_EQ(SelectGait(c.previous, c.speed, Parameters()), c.gait) << c.previous << " " << c.speed;
}

// Intent 0 leaves the gait to the speed. Intent 1 holds 5.0 at gait 2, where the speed alone gave
// 4, while intents 2 and 3 give gaits 3 and 4 even at 1.0. The reference speed goes with the
// style: p[0], p[1] or p[2].
TEST(CopyGaitTest, TheIntentBoundsTheGaitAndSetsStyleAndReferenceSpeed) {
    struct Case {
        int32_t intent;
        float speed;
        int32_t gait, style;
        float reference;
    };
    const Case cases[] = {
        {0, 4.0f, 3, 3, 3.4f}, {0, 5.0f, 4, 4, 6.0f}, {1, 5.0f, 2, 2, 1.55f}, {2, 1.0f, 3, 3, 3.4f}, {3, 1.0f, 4, 4, 6.0f},
    };
    for (const Case& c : cases) {
        GaitRecord r = SelectGaitForIntent(2, c.speed, Parameters(), c.intent);
        EXPECT_EQ(r.gait, c.gait) << c.intent;
        EXPECT_EQ(r.style, c.style) << c.intent;
        EXPECT_FLOAT_EQ(r.referenceSpeed, c.reference) << c.intent;
    }
}

// The ratio of speed to reference speed goes to the foot scale first, and the rate takes what is
// left. At 4 / 2 the foot scale stops at 1.15 and the rate would be 1.74, above its maximum. At
// 1.6 / 2 the foot scale takes all of 0.8 and the rate stays 1.
TEST(CopyGaitTest, ThePlaybackRateSharesTheSpeedWithTheFootScale) {
    GaitRecord r;
    r.referenceSpeed = 2;
    GaitPlaybackRate(r, 4, Parameters());
    EXPECT_FLOAT_EQ(r.footScale, 1.15f);
    EXPECT_FLOAT_EQ(r.rate, 1.5f) << "2 / 1.15 clamped to the rate maximum";
    GaitPlaybackRate(r, 1.6f, Parameters());
    EXPECT_FLOAT_EQ(r.footScale, 0.8f);
    EXPECT_FLOAT_EQ(r.rate, 1.0f);
    r.referenceSpeed = 0;
    GaitPlaybackRate(r, 3, Parameters());
    EXPECT_FLOAT_EQ(r.footScale, 1.0f) << "no reference speed: ratio 1";
}

// A back step at 2.8 has ratio 2, foot scale 1.15 and a remaining 1.74, which its own cap cuts to
// 1.3. When that cap lies below the general minimum, the minimum wins. The last side case has
// ratio 1.1538, just over 1.15, which is enough for gait 2.
TEST(CopyGaitTest, BackAndSideStepsPlayAtTheirOwnSpeedsAndABackStepIsCapped) {
    struct Case {
        const char* what;
        bool back;
        float speed, backRateMax;
        int32_t gait;
        float footScale, rate;
    };
    // Back speed 1.4, side speed 1.3, rates 0.75 to 1.5, foot scale 0.6 to 1.15.
    const Case cases[] = {
        {"back at its speed", true, 1.4f, 1.3f, 1, 1, 1},
        {"back at twice its speed", true, 2.8f, 1.3f, 2, 1.15f, 1.3f},
        {"back capped by the rate minimum", true, 2.8f, 0.5f, 2, 1.15f, 0.75f},
        {"side at twice its speed", false, 2.6f, 1.3f, 2, 1.15f, 1.5f},
        {"side at half its speed", false, 0.65f, 1.3f, 1, 0.6f, 0.5f / 0.6f},
        {"side just above one gait up", false, 1.5f, 1.3f, 2, 1.15f, 1.5f / 1.3f / 1.15f},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's back rate cap out of the next.
        GaitParameters parameters = Parameters();
        parameters.p[7] = c.backRateMax;
        GaitRecord r = DirectionalGait(c.back, c.speed, parameters);
        EXPECT_EQ(r.style, 2) << c.what;
        EXPECT_EQ(r.gait, c.gait) << c.what;
        EXPECT_NEAR(r.footScale, c.footScale, 1e-5) << c.what;
        EXPECT_NEAR(r.rate, c.rate, 1e-5) << c.what;
    }
}

// One state runs through the whole test: a steady turn, then a far too fast one, then a bad yaw.
TEST(CopyGaitTest, TheYawLeadFollowsTheTurnRateAndLeansOnlyWhenFast) {
    YawLeadState state;
    YawLead first = SmoothYawLead(state, 10, 5, 0.016f, 0.1f, 1, 20);
    EXPECT_FLOAT_EQ(first.yaw, 10) << "no rate before a second yaw";
    YawLead lead{};
    // Each frame adds 1.44 degrees. The count starts at 1 because the call above already gave the
    // state the yaw for frame 0.
    for (int frame = 1; frame <= 120; ++frame) lead = SmoothYawLead(state, 10 + frame * 0.016f * 90, 5, 0.016f, 0.1f, 1, 60);
    EXPECT_NEAR(lead.rate, 90, 0.5);
    EXPECT_NEAR(lead.yaw - (10 + 120 * 0.016f * 90), 9, 0.1) << "90 deg/s led by 0.1 s";
    // The lean of a body in a curve, atan(v x turn rate / g): 5 m/s at 90 deg/s gives about 38.7
    // degrees, below the limit of 60 passed in.
    EXPECT_NEAR(lead.lean, std::atan(5 * 90 * 3.14159265f / 180 / 9.81f) * 180 / 3.14159265f, 0.2);

    // A copy, so that the slow frame does not disturb the state the loop below goes on with.
    YawLeadState slow = state;
    EXPECT_LT(std::fabs(SmoothYawLead(slow, 10 + 121 * 0.016f * 90, 1, 0.016f, 0.1f, 1, 60).lean), lead.lean)
        << "below 1.5 m/s the lean goes back";
    // 30 degrees in 0.016 s is 1875 deg/s, and 5 s of lead would put the yaw thousands of degrees
    // ahead. The lead must stay within 30 degrees and the lean within the 3 passed in.
    for (int frame = 0; frame < 300; ++frame) SmoothYawLead(state, 10 + frame * 30.0f, 5, 0.016f, 5, 1, 3);
    YawLead capped = SmoothYawLead(state, 10 + 300 * 30.0f, 5, 0.016f, 5, 1, 3);
    EXPECT_LE(std::fabs(capped.lean), 3.0f + 1e-4);
    EXPECT_LE(std::fabs(AngleDelta(capped.yaw, 10 + 300 * 30.0f)), 30.0f + 1e-3);

    YawLead bad = SmoothYawLead(state, NAN, 5, 0.016f, 0.1f, 1, 20);
    EXPECT_EQ(bad.yaw, 0);
    EXPECT_FALSE(state.have) << "reset";
}

TEST(CopyGaitTest, AOneShotClipFadesInPlaysAndFadesOut) {
    std::array<float, kOneShotClips> lengths{};
    lengths.fill(1.0f);
    OneShotClip window{3, 0, 0};
    // Half the weight after 0.03 s means a fade-in of 0.06 s.
    EXPECT_TRUE(AdvanceOneShotClip(window, lengths, 0.03f));
    EXPECT_NEAR(window.weight, 0.5f, 1e-6);
    EXPECT_TRUE(AdvanceOneShotClip(window, lengths, 0.5f)) << "a step is at most 0.1 s";
    EXPECT_NEAR(window.time, 0.13f, 1e-6);
    EXPECT_FLOAT_EQ(window.weight, 1);
    int frames = 0;
    while (AdvanceOneShotClip(window, lengths, 0.1f)) {
        ++frames;
        // Stops the test if the clip never ends; the 0.87 s left need far fewer than 20 steps of
        // 0.1 s.
        ASSERT_LT(frames, 20);
    }
    EXPECT_EQ(window.index, -1);
    EXPECT_EQ(window.weight, 0);
    OneShotClip none;
    EXPECT_FALSE(AdvanceOneShotClip(none, lengths, 0.1f));
    OneShotClip beyond{40, 0, 0};
    EXPECT_TRUE(AdvanceOneShotClip(beyond, lengths, NAN)) << "the index is limited to the table; no time passes";
    EXPECT_EQ(beyond.time, 0);
}

TEST(CopyGaitTest, AJumpGoesThroughTakeOffAirAndLanding) {
    JumpPhase jump;
    float dt = 0.01f;
    // 0.03 s in the air writes nothing.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(StepJumpPhase(jump, true, true, dt).write);
    // Back on the ground before the take-off began, so the state stays in phase 0 and no landing
    // is played.
    for (int i = 0; i < 3; ++i) StepJumpPhase(jump, false, true, dt);
    EXPECT_EQ(jump.phase, 0);

    // 0.6 s in the air, then on the ground.
    std::vector<int32_t> phases;
    for (int i = 0; i < 60; ++i) {
        JumpWrite w = StepJumpPhase(jump, true, true, dt);
        // Keeps only the changes, so the 60 frames shrink to the order in which the phases came.
        if (phases.empty() || phases.back() != jump.phase) phases.push_back(jump.phase);
        if (jump.phase != 0) {
            EXPECT_TRUE(w.write && w.jumping);
        }
    }
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2}));
    JumpWrite landing = StepJumpPhase(jump, false, true, dt);
    EXPECT_EQ(jump.phase, 3);
    // The phase written to the feature is not the state's own number: state phase 3 writes 2.
    EXPECT_EQ(landing.featurePhase, 2);
    // Starts at 1 because the touchdown step above has already spent 0.01 s in the landing.
    int landed = 1;
    while (jump.phase == 3) {
        StepJumpPhase(jump, false, true, dt);
        ++landed;
    }
    EXPECT_NEAR(landed * dt, 0.46f, 0.011f) << "ends 0.45 s after touching down";

    JumpPhase off;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(StepJumpPhase(off, true, false, dt).write) << "jumps not shown";
}

}  // namespace
}  // namespace Vantorel
