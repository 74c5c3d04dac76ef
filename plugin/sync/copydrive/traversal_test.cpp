/*
 * Drives the traversal line reader, the validation, the step machine and the sync handler with
 * made-up moves. The machine tests arm a move with BeginTraversal and call AdvanceTraversal once
 * per simulated frame, passing the body position they want it to see, so progress is set by the
 * test and not by an engine. The record carries the state between frames, and each step's result
 * is checked beside it. The last test goes through HandleTraversalLine on a player of the fixture
 * and checks what was armed, without stepping the move.
 */
#include "plugin/sync/copydrive/traversal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

// One frame at 60 a second, in seconds, so 30 steps are half a second.
constexpr float kDt = 1.0f / 60;

// A climb from the origin that goes 0.5 m along y while it rises. Height equals the rise and depth
// stays 0, so a rise beyond a limit also takes the height there.
TraversalLine Climb(float rise) {
    TraversalLine l;
    l.kind = 1;
    l.to[1] = 0.5f;
    l.to[2] = rise;
    l.height = rise;
    return l;
}

// A level vault from the origin along y. With x and z unchanged, the way is the y distance alone,
// and height 1 keeps the obstacle within its limits, so way and depth can be varied alone.
TraversalLine Vault(float way, float depth, bool fast = false) {
    TraversalLine l;
    l.kind = 2;
    l.to[1] = way;
    l.height = 1;
    l.depth = depth;
    l.fast = fast;
    return l;
}

// The fields are kind, from x y z, to x y z, height, depth and fast. Refusals come from both
// stages: a missing or malformed number fails the reading, while the row with a rise of 0.2 reads
// well and fails the validation. The two rows with 99999999999 show that the first and the last
// number must also fit an integer.
TEST(TraversalLines, TheReaderTakesTenNumbersAndTheValidationNamesTheFirstFault) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1|0|0|0|0|0.5|1.2|1.2|0.3|0", true},
        {"+1|+0|0|-0.5|0|0.5|1.2e0|1.2|0.3|1 and more", true},
        {"2|0|0|0|0|2|0|1|0.5|1|", true},
        {"1|0|0|0", false},
        {"1|0|0|0|0|0.5|1.2|1.2|0.3", false},
        {"1|0|0|0|0|0.5|1.2|1.2|0.3|", false},
        {"1 |0|0|0|0|0.5|1.2|1.2|0.3|0", false},
        {"1|0|0|0|0|0,5|1.2|1.2|0.3|0", false},
        {"99999999999|0|0|0|0|0.5|1.2|1.2|0.3|0", false},
        {"1|0|0|0|0|0.5|1.2|1.2|0.3|99999999999", false},
        {"1|nan|0|0|0|0.5|1.2|1.2|0.3|0", false},
        {"1|0|0|0|0|0.5|inf|1.2|0.3|0", false},
        {"1|0|0|0|0|0.5|0.2|1.2|0.3|0", false},
        {"++1|0|0|0|0|0.5|1.2|1.2|0.3|0", false},
        {"", false},
    };
    for (const Case& c : cases) {
        TraversalLine line;
        EXPECT_EQ(ParseTraversalLine(c.text, line), c.accepted) << c.text;
    }
    // A tenth number of 7 counts as fast, so it need not be 1. The positions differ per axis to
    // show which numbers land in from and to.
    TraversalLine fast;
    ASSERT_TRUE(ParseTraversalLine("2|1|2|3|1|4|3|1|0.5|7", fast));
    EXPECT_TRUE(fast.fast);
    EXPECT_EQ(fast.from[1], 2.0f);
    EXPECT_EQ(fast.to[1], 4.0f);

    // Each line is refused with one exact text, and the order of the checks matters: Climb(5.1f)
    // also has a height over 5 m, yet the rise is named because it is checked first.
    struct Reason {
        TraversalLine line;
        const char* reason;
    } reasons[] = {
        {[] { auto l = Climb(1); l.from[0] = NAN; return l; }(), "a number is not finite"},
        {[] { auto l = Climb(1); l.kind = 3; return l; }(), "unknown kind"},
        {Vault(8.01f, 1), "way over 8 m"},
        {Climb(5.1f), "rise over 5 m"},
        {[] { auto l = Climb(1); l.height = 5.5f; return l; }(), "height outside -1..5 m"},
        {Vault(2, 4.5f), "depth outside 0..4 m"},
        {Climb(0.2f), "climb with a rise of 0.2 m or less"},
        {Vault(0.3f, 0.2f), "vault with a way of 0.3 m or less"},
    };
    for (const Reason& r : reasons) {
        std::optional<std::string_view> why = ValidateTraversalLine(r.line);
        ASSERT_TRUE(why) << r.reason;
        EXPECT_EQ(*why, r.reason);
    }
    // The lower limits are exclusive: 0.2 m of rise and 0.3 m of way are refused above, while 0.01
    // m more passes. A depth of 0 is valid for a vault.
    EXPECT_FALSE(ValidateTraversalLine(Climb(0.21f)));
    EXPECT_FALSE(ValidateTraversalLine(Vault(0.31f, 0)));
}

// Climbs are chosen by rise and vaults by depth, with separate clips for the itp set. There the
// speed matters too: at depth 0.4, speed 3 gives clip 11 and speed 7 gives clip 13. An unknown
// speed of -1 leaves the fast flag to decide, and NAN gives the same clip as a middle speed.
TEST(TraversalMachine, TheClipFollowsTheRiseTheDepthTheSpeedAndTheClipSet) {
    struct Case {
        TraversalLine line;
        bool itp;
        float speed;
        int32_t clip;
    } cases[] = {
        {Climb(1.2f), false, -1, 0},      {Climb(1.5f), false, -1, 1},     {Climb(2.6f), false, -1, 2},
        {Climb(1.1f), true, -1, 16},      {Climb(1.3f), true, -1, 17},     {Climb(1.6f), true, -1, 18},
        {Vault(2, 0.1f), false, -1, 3},   {Vault(2, 0.25f), false, -1, 4}, {Vault(2, 0.25f, true), false, -1, 7},
        {Vault(2, 0.7f, true), false, -1, 8}, {Vault(2, 1), true, 0.5f, 10}, {Vault(2, 0.9f), true, 0.5f, 9},
        {Vault(2, 0.5f), true, 3, 12},    {Vault(2, 0.4f), true, 3, 11},   {Vault(2, 0.4f), true, 7, 13},
        {Vault(2, 1), true, 7, 14},       {Vault(2, 2), true, 7, 15},      {Vault(2, 2, true), true, -1, 15},
        {Vault(2, 2), true, NAN, 12},
    };
    for (const Case& c : cases) {
        TraversalRecord r;
        BeginTraversal(r, c.line, 0, c.itp, false);
        // With a delay of 0 the first step already starts the pending move, so one call is enough
        // to see the clip. The speed has to be passed here, as BeginTraversal does not take it.
        TraversalStep step = AdvanceTraversal(r, 0, 0, 0, kDt, c.speed);
        EXPECT_TRUE(step.active);
        EXPECT_EQ(step.clip, c.clip) << c.line.kind << " rise " << c.line.to[2] << " depth " << c.line.depth << " itp "
                                     << c.itp << " speed " << c.speed;
    }
}

TEST(TraversalMachine, DelaysAreAtMostSixTenthsOfASecondAndAnEndForAnIdleRecordDoesNothing) {
    TraversalRecord r;
    BeginTraversal(r, Climb(1.2f), 2, false, false);
    EXPECT_EQ(r.startDelay, 0.6f);
    // 33 steps are 0.55 s, still inside the 0.6 s delay, and 4 more make about 0.617 s. Both
    // counts keep clear of step 36, where rounding could decide.
    for (int i = 0; i < 33; ++i) AdvanceTraversal(r, 0, 0, 0, kDt, -1);
    EXPECT_TRUE(r.waiting);
    for (int i = 0; i < 4; ++i) AdvanceTraversal(r, 0, 0, 0, kDt, -1);
    EXPECT_TRUE(r.active);

    TraversalRecord idle;
    EndTraversal(idle, 0.1f);
    EXPECT_FALSE(idle.ending);
    TraversalRecord refused;
    BeginTraversal(refused, Climb(0.1f), 0, false, false);
    EXPECT_FALSE(refused.waiting) << "a line that does not validate is not armed";
}

// The body stays at the origin, so neither rise nor way progresses and only the age of the move
// can release it. This keeps a copy whose body is stuck from holding the move forever.
TEST(TraversalMachine, AMoveWhoseBodyNeverProgressesIsReleasedAfterFiveSecondsAndEndsWithinSixTenthsMore) {
    TraversalRecord r;
    BeginTraversal(r, Climb(1.2f), 0, false, false);
    float t = 0;
    while (r.active || r.waiting) {
        AdvanceTraversal(r, 0, 0, 0, kDt, -1);
        t += kDt;
        // Releasing is not yet the end: the record keeps stepping until a step reports released,
        // so the two times are measured separately.
        if (r.releasing) break;
    }
    EXPECT_NEAR(t, 5, 2 * kDt);
    float released = t;
    bool ended = false;
    // The one second limit ends the loop even if the release never comes, and ended then fails the
    // test.
    while (t < released + 1) {
        TraversalStep step = AdvanceTraversal(r, 0, 0, 0, kDt, -1);
        t += kDt;
        if (step.released) {
            ended = true;
            break;
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_LE(t - released, 0.6f + 2 * kDt);
    // Stepping goes on for half a second after the end, because the weight fades over further
    // steps.
    for (int i = 0; i < 30; ++i) AdvanceTraversal(r, 0, 0, 0, kDt, -1);
    EXPECT_EQ(r.weight, 0.0f) << "the weight fades out";
}

// The body first rises 1.2 m in one second and only then moves 1 m along y in another, so the rise
// is complete before the way begins. The whole move takes about 2 s, and the limit of 600 frames
// leaves room for an end by age at 5 s to show up as a failure.
TEST(TraversalMachine, AClimbPlaysWithTheRiseLatchesAtTheTopAndEndsAlongTheWay) {
    TraversalRecord r;
    TraversalLine line = Climb(1.2f);
    line.to[1] = 1;
    BeginTraversal(r, line, 0, false, false);
    float previous = 0, z = 0, y = 0;
    int frames = 0;
    bool latched = false;
    TraversalStep step;
    while (frames < 600) {
        z = std::min(1.2f, z + 1.2f * kDt);
        if (z >= 1.2f) y = std::min(1.0f, y + 1.0f * kDt);
        step = AdvanceTraversal(r, 0, y, z, kDt, -1);
        ++frames;
        EXPECT_GE(r.clipTime, previous) << "the clip never goes backwards";
        previous = r.clipTime;
        // Gathered over the frames, so the check does not depend on what the record holds once the
        // move has ended.
        latched = latched || r.riseLatched;
        if (!step.active) break;
        // The fade is linear and capped at 1: after 4 frames it is 0.0667 / 0.12, about 0.56.
        EXPECT_LE(r.weight, std::min(1.0f, frames * kDt / 0.12f) + 1e-4f);
        if (frames == 4) {
            EXPECT_NEAR(r.weight, 4 * kDt / 0.12f, 1e-4f) << "the weight fades in over 0.12 s";
        }
    }
    EXPECT_TRUE(latched);
    EXPECT_TRUE(step.released);
    EXPECT_LT(frames * kDt, 5) << "ended by progress, not by age";
    EXPECT_GE(r.latchWay, 0);
    EXPECT_LE(r.latchWay, 0.95f);
}

// The body hangs 0.5 m above a level move and covers only 0.5 m a second, so it needs correcting
// both forward and down. The bounds scale with the weight: at weight 0.5 the pull along y is at
// most 0.25 m, and the vertical one lies between -1.25 m and 0, never upward.
TEST(TraversalMachine, AThirdPersonVaultCorrectsTheBodyWithinItsBounds) {
    TraversalRecord r;
    BeginTraversal(r, Vault(3, 1), 0, true, false);
    float y = 0;
    for (int i = 0; i < 120; ++i) {
        TraversalStep step = AdvanceTraversal(r, 0, y, 0.5f, kDt, 3);
        if (!step.active) break;
        EXPECT_EQ(step.offsetX, 0.0f) << "the move runs along y";
        EXPECT_LE(std::fabs(step.offsetY), 0.5f * step.weight + 1e-5f);
        EXPECT_LE(step.offsetZ, 0.0f);
        EXPECT_GE(step.offsetZ, -2.5f * step.weight);
        y += 0.5f * kDt;  // slower than the clip: pulled forward
    }
    TraversalRecord plain;
    BeginTraversal(plain, Vault(3, 1), 0, false, false);
    TraversalStep step = AdvanceTraversal(plain, 0, 1, 0.5f, kDt, 3);
    EXPECT_EQ(step.offsetY, 0.0f) << "first person clips are not corrected";
}

// A depth of 0.1 selects clip 3, whose phases add up to about 1.33 s. At 1.5 m a second the 2 m
// way takes as long, so the body passes through the clip at about its own pace.
TEST(TraversalMachine, ThePhaseFollowsTheClipsPhaseLengths) {
    TraversalRecord r;
    BeginTraversal(r, Vault(2, 0.1f), 0, false, false);
    const TraversalClip& clip = TraversalClipOf(3, false);
    float y = 0;
    int seen = 0;
    for (int i = 0; i < 200; ++i) {
        y += 1.5f * kDt;
        TraversalStep step = AdvanceTraversal(r, 0, y, 0, kDt, -1);
        if (!step.active) break;
        // The phase time counts from the start of the phase: with lengths 0.4667 and 0.3333, clip
        // time 0.6 is phase 1 at 0.1333.
        float start = step.phase == 0 ? 0 : step.phase == 1 ? clip.phases[0] : clip.phases[0] + clip.phases[1];
        EXPECT_NEAR(step.phaseTime, step.clipTime - start, 1e-5f);
        EXPECT_GE(step.phaseTime, 0);
        // One bit per phase, so 1 + 2 + 4 = 7 means that each was seen.
        seen |= 1 << step.phase;
    }
    EXPECT_EQ(seen, 7) << "all three phases played";
}

class TraversalLineTest : public Testing::RemoteWorldTest {};

// The copy is shown 0.35 s behind and the line itself is taken as 0.1 s late, so 0.25 s of waiting
// remain. The same subtraction applies to the end line, whose kind is 0, and that end is taken
// even though the start is still waiting.
TEST_F(TraversalLineTest, AServerLineArmsTheCopysMoveAfterItsDelayLessItsArrivalDelay) {
    UseOptions("copy_traversal=1\n");
    RemotePlayerRecord& r = Sync().players[17];
    r.delay = 0.35;
    r.history.arrival.delay = 0.1;
    HandleTraversalLine(System(), "TRV|17|1|0|0|0|0|0.5|1.2|1.2|0.3|0");
    EXPECT_TRUE(r.traversal.waiting);
    EXPECT_NEAR(r.traversal.startDelay, 0.25f, 1e-6f);
    EXPECT_EQ(r.traversal.pendingLine.kind, 1);
    HandleTraversalLine(System(), "TRV|17|0");
    EXPECT_TRUE(r.traversal.ending);
    EXPECT_NEAR(r.traversal.endDelay, 0.25f, 1e-6f);

    struct Ignored {
        const char* options;
        const char* line;
    } ignored[] = {
        {"copy_traversal=0\n", "TRV|18|1|0|0|0|0|0.5|1.2|1.2|0.3|0"},
        {"copy_traversal=1\n", "TRV|19|1|0|0|0|0|0.5|1.2|1.2|0.3|0"},  // no such player
        {"copy_traversal=1\n", "TRV|18|"},
        {"copy_traversal=1\n", "TRV|18"},
        {"copy_traversal=1\n", "TRV|x18|1|0|0|0|0|0.5|1.2|1.2|0.3|0"},
        {"copy_traversal=1\n", "TRV|18|1|0|0|0|0|0.5|0.1|1.2|0.3|0"},
    };
    // The player has to exist beforehand, so that the other rows are ignored for their option or
    // their text and not for a missing record.
    Sync().players[18];
    for (const Ignored& c : ignored) {
        UseOptions(c.options);
        HandleTraversalLine(System(), c.line);
        EXPECT_FALSE(Sync().players[18].traversal.waiting) << c.options << c.line;
    }
    // The row for player 19 leaves player 18 alone in any case; what it proves is that an unknown
    // id does not create a record.
    EXPECT_FALSE(Sync().players.contains(19));
}

}  // namespace
}  // namespace Vantorel
