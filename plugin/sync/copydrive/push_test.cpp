/*
 * Checks how commands become clip choices by pushing them through ComposeCopyDriveState with a
 * fixed 100 ms step and a table of clip lengths in place of the engine's. Each Pusher keeps its
 * own memory, clock and table, so its pushes form one continuous history and separate cases do not
 * affect each other. Most expectations follow from counting pushes: how long the copy moved
 * decides whether a stop or transition starts, and the clip's length how many frames it lasts. The
 * last test sends a command through the real controller and the engine's steps instead.
 */
#include "plugin/sync/copydrive/push.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/move_controllers.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

// A binary float cannot hold 0.1 exactly, so the sums of steps below stay clear of the limits of
// 0.3 and 0.5 s.
constexpr float kDt = 0.1f;

// Answers 0 for a name it does not hold, as the interface demands for an unknown clip, and notes
// each request in order so that tests can count lookups.
class TableClips final : public ClipLengths {
public:
    // There is no sprint_to_idle_0 here; the test of the sprint's stop relies on that gap.
    std::map<std::string, float> lengths{{"walk_0", 1.1f},         {"jog_0", 0.8f},
                                         {"sprint_0", 0.7f},       {"walk_to_idle_0", 1.0f},
                                         {"walk_to_idle_180", 1.2f}, {"walk_to_idle_270", 0.9f},
                                         {"walk_to_idle_090", 0.9f}, {"walk_to_sprint_0", 0.95f},
                                         {"sprint_to_walk_0", 0.9f}, {"idle_to_idle_090", 1.2f}};
    std::vector<std::string> asked;

    float Length(const char* clip) override {
        asked.emplace_back(clip);
        auto found = lengths.find(clip);
        return found == lengths.end() ? 0 : found->second;
    }
};

CopyDriveCommand Command(int32_t style, int32_t action, float speed = 1.4f) {
    CopyDriveCommand c;
    c.style = style;
    c.action = action;
    c.speed = speed;
    return c;
}

// One copy's pushes, 100 ms apart.
class Pusher {
public:
    explicit Pusher(PushSettings settings = {}, uint64_t netId = 5) : settings(settings), netId(netId) {}

    // The clock advances before the push, so the first one comes at 1100 ms and none at 0.
    CopyDriveState Push(const CopyDriveCommand& c, bool fullFillAllowed = true) {
        now += 100;
        return ComposeCopyDriveState(memory, netId, c, settings, fullFillAllowed, kDt, now, clips);
    }
    // Pushes `c` for `seconds`; the last state.
    CopyDriveState Hold(const CopyDriveCommand& c, float seconds) {
        CopyDriveState last;
        // Adding a half rounds to the nearest count: 0.7 s has to give 7 pushes even if the
        // quotient falls just below 7.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) last = Push(c);
        return last;
    }

    PushSettings settings;
    uint64_t netId;
    PushMemory memory;
    TableClips clips;
    uint64_t now = 1000;
};

TEST(CopyDrivePush, AWalkThatEndsPlaysItsStopClipFromTheSkippedPhaseForTheRestOfItsLength) {
    Pusher p;
    // Seven pushes give 0.7 s of moving time, above the 0.5 s that a stop needs.
    p.Hold(Command(2, 3), 0.7f);
    CopyDriveState stop = p.Push(Command(0, 0, 0));
    EXPECT_EQ(stop.style, 2);
    EXPECT_EQ(stop.action, 2);
    EXPECT_TRUE(stop.restart);
    EXPECT_FLOAT_EQ(stop.startPhase, 0.35f);
    EXPECT_FLOAT_EQ(stop.clipLength, 1.0f) << "walk_to_idle_0";
    EXPECT_TRUE(stop.active);
    // (1 - 0.35) * 1.0 s = 0.65 s of stop clip: six more frames of 100 ms after the first.
    int stopping = 1;
    while (p.Push(Command(0, 0, 0)).action == 2 && stopping < 20) ++stopping;
    // The clock falls from 0.65 to 0.55 within the first stop frame and reaches 0 in the seventh.
    // The push that ended the loop was already an idle one.
    EXPECT_EQ(stopping, 7);
    CopyDriveState idle = p.Push(Command(0, 0, 0));
    EXPECT_EQ(idle.action, 0);
    EXPECT_FALSE(idle.restart);
}

// Each case walks, then stands for one push. The last four miss one condition each: enough moving
// time, not crouched, the option, and an action that counts as moving.
TEST(CopyDrivePush, WhichStopClipAWalkEndsWith) {
    struct Case {
        const char* what;
        int32_t style, action;
        float walked;
        bool crouched, stopOption;
        int32_t sentStyle, sentAction;
    };
    const Case cases[] = {
        {"forward", 2, 3, 0.7f, false, true, 2, 2},
        {"sprint", 4, 3, 0.7f, false, true, 4, 2},
        {"back step", 2, 6, 0.7f, false, true, 2, 19},
        {"first side", 2, 8, 0.7f, false, true, 2, 21},
        {"other side", 2, 9, 0.7f, false, true, 2, 23},
        {"too short a walk", 2, 3, 0.4f, false, true, 0, 0},
        {"crouched", 2, 3, 0.7f, true, true, 0, 0},
        {"stops off", 2, 3, 0.7f, false, false, 0, 0},
        {"only a start", 2, 1, 0.7f, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        PushSettings settings;
        settings.stop = c.stopOption;
        Pusher p(settings);
        p.Hold(Command(c.style, c.action), c.walked);
        CopyDriveCommand standing = Command(0, 0, 0);
        standing.notCrouched = !c.crouched;
        CopyDriveState s = p.Push(standing);
        EXPECT_EQ(s.style, c.sentStyle) << c.what;
        EXPECT_EQ(s.action, c.sentAction) << c.what;
        // Only a stop clip asks for a restart; plain standing must not, or the idle would begin
        // anew with each push.
        EXPECT_EQ(s.restart, c.sentAction != 0) << c.what;
    }
}

TEST(CopyDrivePush, AStopClipPlaysForTheRestOfItsLengthWithinBounds) {
    struct Case {
        float length;    // of walk_to_idle_0; 0 unknown
        float duration;  // of the stop
    };
    // (1 - 0.35) of the clip: 0.8 s when unknown, at least 0.15 s, at most 1.2 s.
    const Case cases[] = {{0, 0.52f}, {0.1f, 0.15f}, {1, 0.65f}, {3, 1.2f}};
    for (const Case& c : cases) {
        Pusher p;
        // Removing the entry makes both the first lookup and the fallback fail, as both ask for
        // walk_to_idle_0.
        if (c.length == 0) p.clips.lengths.erase("walk_to_idle_0");
        else p.clips.lengths["walk_to_idle_0"] = c.length;
        p.Hold(Command(2, 3), 0.7f);
        CopyDriveState stop = p.Push(Command(0, 0, 0));
        ASSERT_EQ(stop.action, 2) << c.length;
        // The reported length stays 0 for an unknown clip; the assumed 0.8 s goes into the stop
        // clock alone.
        EXPECT_FLOAT_EQ(stop.clipLength, c.length);
        // The push that starts a stop also runs its clock once, so one step is already gone.
        EXPECT_NEAR(p.memory.stopLeft, c.duration - kDt, 1e-5) << c.length;
    }
}

TEST(CopyDrivePush, AChangeBetweenWalkingAndSprintingPlaysTheTransitionClip) {
    Pusher p;
    // Four pushes bring the moving time to 0.4 s, past the 0.3 s a transition needs.
    p.Hold(Command(2, 3), 0.4f);
    CopyDriveState s = p.Push(Command(4, 3, 5));
    EXPECT_EQ(s.action, 26);
    EXPECT_EQ(s.style, 2) << "the transition plays in the style it leaves";
    EXPECT_TRUE(s.restart);
    // With gait intent off by default, the clip starts at its beginning.
    EXPECT_FLOAT_EQ(s.startPhase, 0);
    EXPECT_FLOAT_EQ(s.clipLength, 0.95f) << "walk_to_sprint_0";
    int frames = 1;
    while (p.Push(Command(4, 3, 5)).action == 26 && frames < 30) ++frames;
    // Nine steps of 0.1 s leave 0.05 s of the 0.95, so a tenth frame still plays the transition.
    EXPECT_EQ(frames, 10) << "the whole 0.95 s clip";
    CopyDriveState sprint = p.Push(Command(4, 3, 5));
    EXPECT_EQ(sprint.style, 4);
    EXPECT_EQ(sprint.action, 3);
    EXPECT_FLOAT_EQ(sprint.clipLength, 0.7f);

    p.Hold(Command(4, 3, 5), 0.4f);
    CopyDriveState back = p.Push(Command(2, 3));
    // Leaving the sprint uses action 24, where entering it uses 26.
    EXPECT_EQ(back.action, 24);
    EXPECT_EQ(back.style, 4);
    EXPECT_FLOAT_EQ(back.clipLength, 0.9f) << "sprint_to_walk_0";
}

// Each case breaks one condition for a transition; the new style must then play at once with its
// normal moving action.
TEST(CopyDrivePush, WhenAGaitChangeStartsNoTransition) {
    struct Case {
        const char* what;
        float walked;
        int32_t from, to;
        float clip;  // walk_to_sprint_0
        bool blendOption;
    };
    const Case cases[] = {
        {"walked only 0.2 s", 0.2f, 2, 4, 1.0f, true},
        {"walk to jog stays on the walking side", 0.7f, 2, 3, 1.0f, true},
        {"clip too short", 0.7f, 2, 4, 0.15f, true},
        {"clip unknown", 0.7f, 2, 4, 0, true},
        {"blend off", 0.7f, 2, 4, 1.0f, false},
    };
    for (const Case& c : cases) {
        PushSettings settings;
        settings.gaitBlend = c.blendOption;
        Pusher p(settings);
        p.clips.lengths["walk_to_sprint_0"] = c.clip;
        p.Hold(Command(c.from, 3), c.walked);
        CopyDriveState s = p.Push(Command(c.to, 3, 5));
        EXPECT_EQ(s.action, 3) << c.what;
        EXPECT_EQ(s.style, c.to) << c.what;
        EXPECT_FALSE(s.restart) << c.what;
    }
}

TEST(CopyDrivePush, WithGaitIntentASprintTransitionStartsPartWayIn) {
    PushSettings settings;
    settings.gaitIntent = true;
    Pusher copy(settings);
    copy.Hold(Command(2, 3), 0.4f);
    // At 2 m/s the speed would place a double only about 0.11 of the way in. The expected 0.6
    // shows that a copy uses the option alone.
    CopyDriveState s = copy.Push(Command(4, 3, 2.0f));
    EXPECT_EQ(s.action, 26);
    EXPECT_FLOAT_EQ(s.startPhase, 0.6f);
    // From 0.6 on, 0.4 * 0.95 = 0.38 s of the clip remain, less the step this push has already
    // used.
    EXPECT_NEAR(copy.memory.transitionLeft, 0.4f * 0.95f - kDt, 1e-5);

    // The double starts as far in as its speed is between walking and sprinting.
    Pusher fastDouble(settings, kDoubleKey);
    fastDouble.Hold(Command(2, 3), 0.4f);
    // This is 4.79 m/s, four fifths of the way from walking to sprinting, and above the option's
    // 0.6, so the speed decides.
    float speed = 1.55f + 0.8f * (5.6f - 1.55f);
    EXPECT_NEAR(fastDouble.Push(Command(4, 3, speed)).startPhase, 0.8f, 1e-5);
    Pusher fasterDouble(settings, kDoubleKey);
    fasterDouble.Hold(Command(2, 3), 0.4f);
    // At 0.96 of the way the entry point passes the 0.95 limit, so the sprint itself starts
    // immediately.
    CopyDriveState nearlyThere = fasterDouble.Push(Command(4, 3, 1.55f + 0.96f * (5.6f - 1.55f)));
    EXPECT_EQ(nearlyThere.action, 3) << "from 0.95 on no transition plays";
    EXPECT_EQ(nearlyThere.style, 4);
}

TEST(CopyDrivePush, AStandingTurnPlaysTheTurnClipAtItsAngle) {
    Pusher p;
    CopyDriveCommand turn = Command(0, 0, 0);
    // Out of range on purpose: the start angle has to be cut to 180.
    turn.turnAngle = 250;
    turn.fullFill = true;
    // This speed and the values below would suit a moving copy; the turn has to replace them
    // although the full fill is on.
    turn.speed = 0.4f;
    turn.rate = 1.3f;
    turn.footScale = 0.8f;
    turn.curvature = 0.5f;
    CopyDriveState s = p.Push(turn);
    EXPECT_EQ(s.style, 2);
    EXPECT_EQ(s.action, 4);
    EXPECT_FLOAT_EQ(s.startAngle, 180);
    // The turn clip is looked up by style and action alone, so its length does not depend on the
    // angle.
    EXPECT_FLOAT_EQ(s.clipLength, 1.2f) << "idle_to_idle_090";
    EXPECT_TRUE(s.fullFill);
    EXPECT_FLOAT_EQ(s.speed, 0);
    EXPECT_FLOAT_EQ(s.playbackRate, 1);
    EXPECT_FLOAT_EQ(s.footScale, 1);
    EXPECT_FLOAT_EQ(s.curvature, 0);

    turn.turnAngle = -60;
    EXPECT_FLOAT_EQ(p.Push(turn).startAngle, -60);
}

TEST(CopyDrivePush, TheFullFillIsSentOnlyWhereTheEngineLayoutMatches) {
    // The commanded values differ from the defaults, so the test can tell a value sent from one
    // left alone.
    CopyDriveCommand walk = Command(3, 3, 3);
    walk.fullFill = true;
    walk.rate = 1.2f;
    walk.footScale = 0.9f;
    walk.curvature = 0.3f;
    walk.incline = 4;
    walk.deltaZ = 0.1f;
    walk.stairs = true;
    walk.wrappers = true;
    Pusher matching;
    CopyDriveState s = matching.Push(walk, true);
    EXPECT_TRUE(s.fullFill);
    EXPECT_FLOAT_EQ(s.playbackRate, 1.2f);
    EXPECT_FLOAT_EQ(s.footScale, 0.9f);
    EXPECT_FLOAT_EQ(s.curvature, 0.3f);
    EXPECT_FLOAT_EQ(s.incline, 4);
    EXPECT_FLOAT_EQ(s.deltaZ, 0.1f);
    EXPECT_TRUE(s.stairs && s.wrappers);

    Pusher differing;
    s = differing.Push(walk, false);
    // A differing layout withholds only the extra values, which then keep their neutral defaults;
    // the copy is still driven.
    EXPECT_FALSE(s.fullFill);
    EXPECT_FLOAT_EQ(s.playbackRate, 1);
    EXPECT_FLOAT_EQ(s.footScale, 1);
    EXPECT_FLOAT_EQ(s.curvature, 0);
    EXPECT_FALSE(s.stairs || s.wrappers);
}

TEST(CopyDrivePush, ASideStepWithoutFullFillPlaysAtItsSpeedWithinLimits) {
    struct Case {
        float speed, rate;
    };
    // copydrive_strafe_speed 1.5, copydrive_rate_max 1.3.
    const Case cases[] = {{1.5f, 1}, {1.8f, 1.2f}, {3, 1.3f}, {0.3f, 0.7f}};
    for (int32_t action : {8, 9}) {
        for (const Case& c : cases) {
            Pusher p;
            EXPECT_NEAR(p.Push(Command(2, action, c.speed)).playbackRate, c.rate, 1e-5) << action << " at " << c.speed;
        }
    }
    Pusher forward;
    EXPECT_FLOAT_EQ(forward.Push(Command(2, 3, 3)).playbackRate, 1) << "only side steps";
}

// With pushes 100 ms apart, a lookup at 1100 ms is not repeated at 1200 or 1300 but at 1400, the
// first push at least 250 ms later.
TEST(CopyDrivePush, AClipLengthIsLookedUpWhenTheClipChangesAndAgainEvery250Ms) {
    Pusher p;
    p.Push(Command(2, 3));
    ASSERT_EQ(p.clips.asked.size(), 1u);
    EXPECT_EQ(p.clips.asked[0], "walk_0");
    p.Push(Command(2, 3));
    p.Push(Command(2, 3));
    EXPECT_EQ(p.clips.asked.size(), 1u) << "200 ms later";
    p.clips.lengths["walk_0"] = 1.3f;
    CopyDriveState later = p.Push(Command(2, 3));
    EXPECT_EQ(p.clips.asked.size(), 2u) << "300 ms later";
    EXPECT_FLOAT_EQ(later.clipLength, 1.3f);

    p.clips.lengths.erase("walk_0");
    // The third of these pushes is 300 ms after the last lookup and asks again; the table now
    // answers 0, which must not replace 1.3.
    p.Hold(Command(2, 3), 0.3f);
    EXPECT_FLOAT_EQ(p.Push(Command(2, 3)).clipLength, 1.3f) << "a length gone unknown keeps the last";

    // The change of style makes a new key, so the lookup happens at once although the interval has
    // not passed.
    CopyDriveState jog = p.Push(Command(3, 3, 3));
    EXPECT_FLOAT_EQ(jog.clipLength, 0.8f);
    p.clips.lengths.erase("jog_0");
    p.clips.lengths["walk_0"] = 1.1f;
    EXPECT_FLOAT_EQ(p.Push(Command(2, 3)).clipLength, 1.1f);
    EXPECT_FLOAT_EQ(p.Push(Command(3, 3, 3)).clipLength, 1.1f) << "a jog without its clip takes the walk's";
    // The borrowed walk length is for the jog only, so the back step neither takes it nor keeps
    // the previous clip's.
    EXPECT_FLOAT_EQ(p.Push(Command(2, 6)).clipLength, 0) << "a changed clip of unknown length is unknown";
}

TEST(CopyDrivePush, ASprintStopWithoutItsOwnClipTakesTheWalksStopLength) {
    Pusher p;
    p.Hold(Command(4, 3, 5), 0.7f);
    CopyDriveState stop = p.Push(Command(0, 0, 0));
    EXPECT_EQ(stop.style, 4);
    EXPECT_EQ(stop.action, 2);
    EXPECT_FLOAT_EQ(stop.clipLength, 1.0f);
    // The last request is the fallback, made after the sprint's own stop clip gave 0.
    EXPECT_EQ(p.clips.asked.back(), "walk_to_idle_0");
    // The memory keeps the name of the clip that plays, not of the one whose length was borrowed.
    EXPECT_EQ(p.memory.clipName, "sprint_to_idle_0");
}

// Runs pushes against the test engine, so that finding the controller, looking up the clip and
// writing the state are covered together.
class CopyDrivePushEngineTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();  // the engine's functions are found through the loader
        RemoteWorldTest::SetUp();
    }
    void TearDown() override {
        // The length is set in the engine, not in the fixture, so it is put back to 0, unknown,
        // for the tests that follow.
        Engine::SetClipLength("jog_0", 0);
        ReleaseAllCopyDrives();
        RemoteWorldTest::TearDown();
    }
};

TEST_F(CopyDrivePushEngineTest, APushReachesTheCopysControllerWithTheEnginesClipLength) {
    Engine::SetClipLength("jog_0", 0.75f);
    Engine::Handle<Engine::Entity> copy = Place(11, {0, 0, 0, 1});
    Engine::AddLocomotion(*copy.Get());
    // Covers the early return for a copy without a controller.
    PushCopyDrive(11, Command(3, 3, 3));  // no controller yet: nothing happens
    ASSERT_EQ(EngageCopyDrive(11, copy), kEngaged);

    CopyDriveCommand jog = Command(3, 3, 3);
    jog.x = 4;
    jog.followRate = 14;
    PushCopyDrive(11, jog);
    {
        // The controller is found and read under the drive lock, as PushCopyDrive does it; the
        // braces release it before the engine steps.
        std::unique_lock lock = LockCopyDrives();
        CopyController* controller = FindCopyController(11);
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->state.active);
        EXPECT_FLOAT_EQ(controller->state.targetX, 4);
        EXPECT_EQ(controller->state.style, 3);
        EXPECT_FLOAT_EQ(controller->state.clipLength, 0.75f);
        // Zero because no engine step has run since the push wrote the state.
        EXPECT_EQ(controller->stepsSinceWrite.load(), 0u);
    }
    // Ten steps cover a sixth of a second without a further push, so the controller works from the
    // one state it was given.
    for (int step = 0; step < 10; ++step) Engine::StepMoveControllers(1.0f / 60);
    std::optional<std::array<uint8_t, Engine::kLocomotionBlockSize>> bytes = Engine::LastLocomotionBlock(*copy.Get());
    ASSERT_TRUE(bytes);
    LocomotionBlock block;
    std::memcpy(&block, bytes->data(), sizeof block);
    EXPECT_EQ(block.style, 3);
    EXPECT_EQ(block.action, 3);
    // The target lies at x = 4 and the copy started at 0, so passing 0.1 shows that the steps move
    // it there and do not merely animate it.
    EXPECT_GT(copy->WorldPosition().X, 0.1f);
}

}  // namespace
}  // namespace Vantorel
