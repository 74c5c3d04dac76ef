/*
 * Drives the copy drive scheme against the simulated engine of the remote world fixture. The base
 * fixture places copies with a move component and engages them, then either lets the engine step
 * them or calls the controller's move and animation steps directly to check exact numbers. Derived
 * fixtures add a clip clock on one engaged copy and the table of retired AI agents. Resolved
 * functions and parked controllers outlive a single test, so the quarantine test moves the clock
 * and the mismatch test runs in a child process.
 */
#include "plugin/sync/copydrive/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/engine/ai_agents.h"
#include "platform/engine/ai_commands.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/move_controllers.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

using Testing::RemoteWorldTest;

constexpr float kStep = 1.0f / 60;
constexpr float kPi = 3.14159265f;

class CopyDriveEngineTest : public RemoteWorldTest {
protected:
    // The loader has to be in place before the base fixture and before AgentTableTest attaches its
    // hooks.
    void SetUp() override {
        TestSupport::UseInProcessLoader();  // the AI hooks are detours
        RemoteWorldTest::SetUp();
    }
    // Copies are released while the world and its entities still exist, so controllers are taken
    // back from live components instead of being left for a sweep.
    void TearDown() override {
        ReleaseAllCopyDrives();
        RemoteWorldTest::TearDown();
    }

    // A copy with a move component and an animation controller, standing at `at`.
    Engine::Handle<Engine::Entity> Copy(uint64_t netId, Engine::Vector4 at) {
        Engine::Handle<Engine::Entity> copy = Place(netId, at);
        Engine::AddLocomotion(*copy.Get());
        return copy;
    }

    // The style, action and speed are distinct values, so a test can recognise them in the block
    // that reaches the engine.
    static CopyDriveState Walk(float x, float y, float z = 0, float yaw = 0) {
        CopyDriveState s;
        s.targetX = x;
        s.targetY = y;
        s.targetZ = z;
        s.targetYaw = yaw;
        s.active = true;
        s.style = 2;
        s.action = 3;
        s.speed = 1.4f;
        return s;
    }

    // Valid only while the copy is engaged: the pointer is cast unchecked, so with no controller
    // the reference would be invalid and with a foreign one the type would be wrong.
    static CopyController& ControllerOf(Engine::Entity& copy) {
        return *static_cast<CopyController*>(Engine::FindMoveComponent(copy)->controller);
    }

    // One engine move step of the copy's controller at `dt`: its translation and rotation.
    struct Step {
        float t[4], r[4];
    };
    // Calls the two controller functions in the order they depend on, step time first. The result
    // is returned and not applied to the entity, so repeated calls start from the same position.
    static Step MoveStep(Engine::Entity& copy, float dt = kStep) {
        CopyController& c = ControllerOf(copy);
        Step step{};
        CopyControllerSetStep(&c, dt);
        CopyControllerMoveStep(&c, step.t, step.r);
        return step;
    }
};

TEST_F(CopyDriveEngineTest, AnEngagedCopyRunsUnderTheCopyDriveAndItsAnimationIsDriven) {
    Engine::Handle<Engine::Entity> copy = Copy(7, {0, 0, 0, 1});
    ASSERT_EQ(EngageCopyDrive(7, copy), kEngaged);
    EXPECT_TRUE(CopyDriveEngineReady());
    EXPECT_TRUE(IsCopyDriveEngaged(7));
    EXPECT_EQ(Engine::CurrentControllerName(*Engine::FindMoveComponent(*copy.Get())), "VantorelCopyDrive");
    EXPECT_TRUE(Engine::IsDriverBound(*copy.Get()));
    CopyController& controller = ControllerOf(*copy.Get());

    ASSERT_EQ(EngageCopyDrive(7, copy), kEngaged) << "engaging again";
    EXPECT_EQ(&ControllerOf(*copy.Get()), &controller) << "no second controller";

    ASSERT_TRUE(WriteCopyDrive(7, Walk(3, 0)));
    // Twenty steps of 1/60 s make 0.33 s, so passing 0.3 m below needs an average of about 0.9
    // m/s.
    for (int step = 0; step < 20; ++step) Engine::StepMoveControllers(kStep);
    EXPECT_GT(copy->WorldPosition().X, 0.3f);
    std::optional<std::array<uint8_t, Engine::kLocomotionBlockSize>> bytes = Engine::LastLocomotionBlock(*copy.Get());
    ASSERT_TRUE(bytes);
    LocomotionBlock block;
    // Copied out because a byte array does not guarantee the alignment of LocomotionBlock.
    std::memcpy(&block, bytes->data(), sizeof block);
    EXPECT_EQ(block.controllerName, CopyControllerNameHash());
    EXPECT_EQ(block.style, 2);
    EXPECT_EQ(block.action, 3);
    EXPECT_FLOAT_EQ(block.speed, 1.4f);
    // The bound lies under 20/60 = 0.333 and also under 19/60 = 0.317, which is what remains when
    // the first step starts a new clip at 0.
    EXPECT_GT(block.playback, 0.3f) << "20 steps of the clip clock";

    CopyDriveStats stats;
    ASSERT_TRUE(ReadCopyDriveStats(7, stats));
    // Exactly 20 holds because nothing steps the engine between engaging and the loop; an extra
    // world step in this test would change both counts.
    EXPECT_EQ(stats.moveSteps, 20u);
    EXPECT_EQ(stats.animSteps, 20u);
    EXPECT_TRUE(stats.driverBound);

    ReleaseCopyDrive(7);
    EXPECT_FALSE(IsCopyDriveEngaged(7));
    EXPECT_EQ(Engine::FindMoveComponent(*copy.Get())->controller, nullptr);
    EXPECT_FALSE(Engine::IsDriverBound(*copy.Get()));
    EXPECT_FALSE(ReadCopyDriveStats(7, stats));
    EXPECT_FALSE(WriteCopyDrive(7, Walk(3, 0)));
}

// Each copy breaks one precondition and is otherwise complete, so the answer shows which check
// refused it. The null handle shares its answer with the detached entity because one condition
// tests both.
TEST_F(CopyDriveEngineTest, EngagingAnswersWhyACopyCannotBeDriven) {
    Engine::Handle<Engine::Entity> bare = Place(1, {0, 0, 0, 1});
    EXPECT_EQ(EngageCopyDrive(1, bare), kNoMoveComponent);

    Engine::Handle<Engine::Entity> detached = Copy(2, {0, 0, 0, 1});
    detached->attachState = 0;
    EXPECT_EQ(EngageCopyDrive(2, detached), kEntityNotAttached);
    EXPECT_EQ(EngageCopyDrive(2, {}), kEntityNotAttached);

    Engine::Handle<Engine::Entity> still = Copy(3, {0, 0, 0, 1});
    // Clears the active bit along with the others; the component itself is still found and owned,
    // so the refusal comes from the flag check.
    Engine::FindMoveComponent(*still.Get())->flags = 0;
    EXPECT_EQ(EngageCopyDrive(3, still), kMoveComponentInactive);

    for (uint64_t netId : {1, 2, 3}) EXPECT_FALSE(IsCopyDriveEngaged(netId));
    EXPECT_STREQ(EngageResultText(kEngineKeptAnother), "engine kept another controller");
    EXPECT_STREQ(EngageResultText(9), "?");
}

// Controllers parked by earlier tests may wait on the reuse list too, so the tests hold many
// copies at once to find a parked one again.
// The reuse list is the process's: earlier tests leave controllers on it, parked at whatever time
// their driven clocks stood. A day on, all of them are past their quarantine and come off the list
// first, however many there are; the two parked here come after them and not before 5 s.
TEST_F(CopyDriveEngineTest, AControllerTheEngineDidNotTakeIsParkedAndReusedAfterItsQuarantine) {
    // In nanoseconds, 86,400 s times 1e9, as are the other clock steps in this test; the
    // quarantine itself is counted in milliseconds.
    constexpr int64_t kDay = 86'400'000'000'000;
    Win::AdvanceSteadyClock(kDay);
    Engine::Handle<Engine::Entity> copy = Copy(4, {0, 0, 0, 1});
    Engine::RefuseNextController();
    ASSERT_EQ(EngageCopyDrive(4, copy), kEngineKeptAnother);
    EXPECT_FALSE(IsCopyDriveEngaged(4));
    void* refused = Engine::RefusedController();
    // The refused controller was parked a moment ago, so this call has to take a different one.
    // Releasing it then puts the two on the list in a known order, refused before released.
    ASSERT_EQ(EngageCopyDrive(4, copy), kEngaged);
    CopyController* released = &ControllerOf(*copy.Get());
    ReleaseCopyDrive(4);

    uint64_t nextId = 1000;
    // Each call leaves its copy engaged, so a controller handed out once cannot come round again
    // and the loops work their way through the list. The check is an EXPECT because ASSERT macros
    // need a function that returns void.
    auto engageNext = [&]() -> void* {
        Engine::Handle<Engine::Entity> held = Copy(nextId, {0, 0, 0, 1});
        EXPECT_EQ(EngageCopyDrive(nextId, held), kEngaged);
        ++nextId;
        return &ControllerOf(*held.Get());
    };
    // At 4.9 s both parked controllers are still inside the 5 s quarantine. The 64 engagements
    // must use older parked controllers or new ones.
    Win::AdvanceSteadyClock(4'900'000'000);
    for (int i = 0; i < 64; ++i) {
        void* controller = engageNext();
        ASSERT_NE(controller, refused) << "parked under 5 s ago";
        ASSERT_NE(controller, released);
    }
    // Brings the wait to 5.1 s, just past the limit.
    Win::AdvanceSteadyClock(200'000'000);
    bool refusedBack = false, releasedBack = false;
    // Older parked controllers may come off first, so the loop runs until both pointers have been
    // seen; 4096 merely bounds a failing run.
    for (int i = 0; i < 4096 && !(refusedBack && releasedBack); ++i) {
        void* controller = engageNext();
        refusedBack = refusedBack || controller == refused;
        releasedBack = releasedBack || controller == released;
    }
    EXPECT_TRUE(refusedBack) << "parked although set controller answered true";
    EXPECT_TRUE(releasedBack);
    // Parked at the day's end, the controllers would hold up the list for a day after the test.
    Win::AdvanceSteadyClock(-kDay);
    ReleaseAllCopyDrives();
}

// After the engine drops the controller the map entry is still there, but it no longer counts as
// engaged. The second engage releases that entry and starts over, without asking the engine to
// remove a controller the component no longer has.
TEST_F(CopyDriveEngineTest, AControllerTheEngineTookAwayIsEngagedAgain) {
    Engine::Handle<Engine::Entity> copy = Copy(5, {0, 0, 0, 1});
    ASSERT_EQ(EngageCopyDrive(5, copy), kEngaged);
    Engine::DropController(*Engine::FindMoveComponent(*copy.Get()));
    EXPECT_FALSE(IsCopyDriveEngaged(5));
    EXPECT_FALSE(Engine::IsDriverBound(*copy.Get())) << "the engine unbinds through slot 17 before it deletes";
    ASSERT_EQ(EngageCopyDrive(5, copy), kEngaged);
    EXPECT_TRUE(IsCopyDriveEngaged(5));
}

TEST_F(CopyDriveEngineTest, ACopyWhoseEntityIsGoneIsSweptAndItsControllerParked) {
    Engine::Handle<Engine::Entity> copy = Copy(6, {0, 0, 0, 1});
    ASSERT_EQ(EngageCopyDrive(6, copy), kEngaged);
    Engine::RemoveWorldEntity(copy->entityId);
    // The test's own handle would keep the entity alive, and the sweep skips an entry whose
    // reference has not expired.
    copy.Reset();
    SweepExpiredCopyDrives();
    CopyDriveStats stats;
    EXPECT_FALSE(ReadCopyDriveStats(6, stats));
}

// Each case writes one state and takes one step of 1/60 s. The copy stays at the origin
// throughout, so the targets are also the errors and the order of the cases does not matter.
TEST_F(CopyDriveEngineTest, TheMoveStepIsBoundedAndTurnsNoFasterThanTheTurnRate) {
    struct Case {
        const char* name;
        CopyDriveState state;
        float x, y, z;  // expected translation
        float turn;     // expected yaw step, deg
    };
    const float dt = kStep;
    // Takes the state by value, so each case changes its own copy of the Walk defaults.
    auto with = [](CopyDriveState s, auto change) {
        change(s);
        return s;
    };
    // In numbers: 8 m/s gives 0.133 m a step. Following 0.5 m at rate 14 gives 0.5 * (1 -
    // e^-0.233) = 0.104 m. Feeding 1.5 m/s gives 0.025 m plus 0.975 * (1 - e^-0.1) = 0.093 m,
    // together 0.118 m. The turn limit of 540 degrees a second is 9 degrees a step, and a target
    // of 350 degrees is 10 degrees the other way, so it yields -9.
    const Case cases[] = {
        {"far: the whole error, limited to the top speed", Walk(10, 0), 8 * dt, 0, 0, 0},
        {"a slow top speed still moves 1 m/s", with(Walk(10, 0), [](auto& s) { s.maxMoveSpeed = 0.2f; }), dt, 0, 0, 0},
        {"near, following", with(Walk(0.5f, 0), [](auto& s) { s.followRate = 14; }), 0.5f * (1 - std::exp(-14 * dt)), 0, 0, 0},
        {"near, fed with the velocity",
         with(Walk(1, 0), [](auto& s) { s.followRate = 14, s.feedRate = 6, s.feedVx = 1.5f; }),
         1.5f * dt + (1 - 1.5f * dt) * (1 - std::exp(-6 * dt)), 0, 0, 0},
        {"a rise is limited to 6 m/s", with(Walk(0.01f, 0, 5), [](auto& s) { s.maxMoveSpeed = 2; }), 0.01f, 0, 6 * dt, 0},
        {"or to the top speed above", Walk(0.01f, 0, 5), 0.01f, 0, 8 * dt, 0},
        {"no vertical follow", with(Walk(0.01f, 0, 5), [](auto& s) { s.verticalFollow = false; }), 0.01f, 0, 0, 0},
        {"the turn is limited", Walk(0, 0, 0, 90), 0, 0, 0, 540 * dt},
        {"the turn goes the short way", Walk(0, 0, 0, 350), 0, 0, 0, -540 * dt},
        {"a small turn is whole", Walk(0, 0, 0, -3), 0, 0, 0, -3},
        {"inactive", with(Walk(10, 0), [](auto& s) { s.active = false; }), 0, 0, 0, 0},
        {"not finite", Walk(NAN, 0), 0, 0, 0, 0},
    };
    Engine::Handle<Engine::Entity> copy = Copy(8, {0, 0, 0, 1});
    ASSERT_EQ(EngageCopyDrive(8, copy), kEngaged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCopyDrive(8, c.state);
        Step step = MoveStep(*copy.Get(), dt);
        EXPECT_NEAR(step.t[0], c.x, 1e-5);
        EXPECT_NEAR(step.t[1], c.y, 1e-5);
        EXPECT_NEAR(step.t[2], c.z, 1e-5);
        EXPECT_EQ(step.t[3], 1);
        // A yaw quaternion holds the half angle, z = sin(yaw/2) and w = cos(yaw/2), so atan2 is
        // doubled and turned into degrees: 2 * 180 / pi = 360 / pi.
        EXPECT_NEAR(std::atan2(step.r[2], step.r[3]) * 360 / kPi, c.turn, 1e-3);
    }
}

TEST_F(CopyDriveEngineTest, ACopyStandsStillFromThe32ndStepWithoutANewState) {
    Engine::Handle<Engine::Entity> copy = Copy(9, {0, 0, 0, 1});
    ASSERT_EQ(EngageCopyDrive(9, copy), kEngaged);
    WriteCopyDrive(9, Walk(100, 0));
    // The target is 100 m away, so arriving cannot be the reason for a stop. The 31 moving steps
    // cover about 0.52 s at this step time.
    for (int step = 1; step <= 31; ++step) EXPECT_GT(MoveStep(*copy.Get()).t[0], 0) << step;
    EXPECT_EQ(MoveStep(*copy.Get()).t[0], 0);
    WriteCopyDrive(9, Walk(100, 0));
    EXPECT_GT(MoveStep(*copy.Get()).t[0], 0) << "a write starts the count again";
}

// The written target lies on y and the player on x, so the axis of the step tells which one was
// followed. At 0.5 m the player wins, at 3 m the written target does; the 2 in the branch just
// separates the two cases.
TEST_F(CopyDriveEngineTest, AFollowedEntityReplacesTheTargetOnlyWhenItIsNear) {
    Engine::Handle<Engine::Entity> copy = Copy(10, {0, 0, 0, 1});
    ASSERT_EQ(EngageCopyDrive(10, copy), kEngaged);
    for (float playerX : {0.5f, 3.0f}) {
        SCOPED_TRACE(playerX);
        player_->SetWorldPosition({playerX, 0, 0, 1});
        CopyDriveState s = Walk(0, 0.5f);
        s.followedEntity = player_.Get();
        WriteCopyDrive(10, s);
        Step step = MoveStep(*copy.Get());
        if (playerX < 2) {
            EXPECT_GT(step.t[0], 0) << "toward the player";
            EXPECT_NEAR(step.t[1], 0, 1e-6);
        } else {
            EXPECT_NEAR(step.t[0], 0, 1e-6) << "toward the written target";
            EXPECT_GT(step.t[1], 0);
        }
    }
}

// One copy is engaged for the whole test, and its clip time is read from the controller after each
// direct animation step. The clock carries over from call to call, so the expected numbers depend
// on the order of the calls.
class ClipClockTest : public CopyDriveEngineTest {
protected:
    void SetUp() override {
        CopyDriveEngineTest::SetUp();
        copy_ = Copy(11, {0, 0, 0, 1});
        ASSERT_EQ(EngageCopyDrive(11, copy_), kEngaged);
    }
    // Writes the state before every step and returns the clip time the controller sent. The dt
    // goes straight to the animation step, so it can differ from the engine step set through
    // CopyControllerSetStep.
    float Animate(const CopyDriveState& s, float dt) {
        WriteCopyDrive(11, s);
        CopyController& c = ControllerOf(*copy_.Get());
        EXPECT_TRUE(CopyControllerAnimStep(&c, dt));
        return c.clipTimeSent.load();
    }
    // The target is the origin, where the copy stands, so the clip fields are what varies between
    // tests. Style, action and length of 0 serve as the standing state.
    static CopyDriveState Clip(int32_t style, int32_t action, float length) {
        CopyDriveState s = Walk(0, 0);
        s.style = style;
        s.action = action;
        s.clipLength = length;
        return s;
    }
    Engine::Handle<Engine::Entity> copy_;
};

// The running time goes 0, 0.1, then 0.1 + 4 * 0.1 = 0.5. With an engine step of 0.05 s the last
// two calls add 0.05 each, to 0.55 and 0.6, because neither 0 nor 0.7 is accepted as a dt.
TEST_F(ClipClockTest, ClipTimeAdvancesWithThePlaybackRateAndFallsBackToTheEngineStep) {
    CopyDriveState s = Clip(2, 3, 1);
    Animate(s, 0.1f);  // a new key starts at 0
    EXPECT_NEAR(Animate(s, 0.1f), 0.1f, 1e-6);
    s.playbackRate = 10;  // clamped to 4
    EXPECT_NEAR(Animate(s, 0.1f), 0.5f, 1e-6);
    s.playbackRate = 1;
    CopyControllerSetStep(&ControllerOf(*copy_.Get()), 0.05f);
    EXPECT_NEAR(Animate(s, 0), 0.55f, 1e-6) << "dt 0 takes the engine step";
    EXPECT_NEAR(Animate(s, 0.7f), 0.6f, 1e-6) << "dt of 0.5 s or more too";
}

TEST_F(ClipClockTest, ARestartHoldsBeforeTheEndAndWithoutWrapTheTimeRunsTo64Lengths) {
    CopyDriveState s = Clip(2, 5, 0.5f);
    s.restart = true;
    s.startPhase = 0.5f;
    // The restarting step places the clip without advancing it: phase 0.5 of 0.5 s is 0.25 s. The
    // next step would reach 0.55 s and is held at 0.5 - 0.02 = 0.48 s.
    EXPECT_NEAR(Animate(s, 0.1f), 0.25f, 1e-6);
    EXPECT_NEAR(Animate(s, 0.3f), 0.48f, 1e-6) << "held 0.02 s before the end";

    Animate(Clip(0, 0, 0), 0.1f);  // standing: the clip starts anew
    CopyDriveState w = Clip(3, 3, 0.5f);
    w.timeWrap = false;
    Animate(w, 0.1f);
    float t = 0;
    // Ten steps of 0.09 s from 0 reach 0.9 s, well past the 0.5 s length. Turning wrap on
    // afterwards folds the next value, 0.99 s, back to 0.49 s.
    for (int i = 0; i < 10; ++i) t = Animate(w, 0.09f);
    EXPECT_NEAR(t, 0.9f, 1e-4) << "past the length without wrap";
    w.timeWrap = true;
    EXPECT_NEAR(Animate(w, 0.09f), std::fmod(0.99f, 0.5f), 1e-4);
}

// What carries over is the phase, not the time: 0.3 s of a 1 s clip becomes 0.6 s of a 2 s clip,
// and the step that changes the clip adds nothing itself.
TEST_F(ClipClockTest, APhaseIsKeptAcrossAStyleChangeAndResumedAfterAShortStop) {
    Animate(Clip(2, 3, 1), 0.1f);
    Animate(Clip(2, 3, 1), 0.3f);
    EXPECT_NEAR(Animate(Clip(3, 3, 2), 0.1f), 0.6f, 1e-5) << "phase 0.3 of a 2 s clip";
    EXPECT_NEAR(Animate(Clip(3, 0, 0), 0.1f), 0, 1e-6) << "standing resets the time";
    Animate(Clip(3, 0, 0), 0.2f);
    EXPECT_NEAR(Animate(Clip(3, 3, 2), 0.1f), 0.6f, 1e-5) << "resumed at the saved phase after 0.2 s";
    Animate(Clip(3, 0, 0), 0.1f);
    // The first standing step begins the stand and adds no time to it; these five bring it to 0.5
    // s, where the saved phase is given up. The earlier stand reached 0.2 s and kept it.
    for (int i = 0; i < 5; ++i) Animate(Clip(3, 0, 0), 0.1f);
    EXPECT_NEAR(Animate(Clip(3, 3, 2), 0.1f), 0, 1e-6) << "a stand of 0.5 s starts the clip anew";
}

// The first unbind does the work and says so; the second finds nothing bound and answers false, so
// it can be repeated without harm.
TEST_F(ClipClockTest, AnUnboundDriverSendsNothing) {
    CopyController& c = ControllerOf(*copy_.Get());
    ASSERT_TRUE(UnbindDriverIfBound(c));
    EXPECT_FALSE(CopyControllerAnimStep(&c, kStep));
    EXPECT_FALSE(UnbindDriverIfBound(c));
}

// The expected bytes of one engine function differ: the scheme stays off for the process, with
// the warning that names the role. Runs in a child process, which resolves for the first time.
TEST_F(CopyDriveEngineTest, AFunctionThatDoesNotMatchTheBuildKeepsTheSchemeOff) {
    // This style runs the test program anew for the child. A plain fork would inherit the resolved
    // flag from earlier tests, and the mismatch would not be looked at.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto resolveWithAMismatch = [this] {
        Engine::BuildBytesTable table;
        // The other five functions get their real leading bytes, so the send block is the single
        // mismatch and the one the warning can name.
        for (uint32_t id : {Engine::kSetControllerId, Engine::kRemoveControllerId, Engine::kBindDriverId,
                            Engine::kUnbindDriverId, Engine::kEmptyMethodId}) {
            Engine::BuildBytes own = Engine::StubLeadingBytes(id);
            table[id] = {own.begin(), own.end()};
        }
        table[Engine::kSendBlockId] = std::vector<uint8_t>(16, 0xCC);
        Engine::SetExpectedBuildBytes(table);
        bool ready = CopyDriveEngineReady();
        // A death test matches its pattern against standard error, so the captured log has to be
        // written there before the child exits.
        for (const std::string& line : LogLines()) std::fprintf(stderr, "%s\n", line.c_str());
        Engine::Handle<Engine::Entity> copy = Copy(12, {0, 0, 0, 1});
        bool refused = EngageCopyDrive(12, copy) == kEngineUnavailable;
        // Leaves at once without running destructors or exit handlers. Code 0 needs both results:
        // the engine reported not ready and the engage was refused.
        std::_Exit(!ready && refused ? 0 : 1);
    };
    // The number in the pattern is the id of the send block role in decimal: 0x7F2014F5 is
    // 2132808949. The brackets are escaped because the text is a regular expression.
    EXPECT_EXIT(resolveWithAMismatch(), ::testing::ExitedWithCode(0),
                "send block: hash 2132808949 does not match this game build, the direct scheme stays off\n"
                "\\[copydrive\\] engine functions NOT available");
}

}  // namespace
}  // namespace Vantorel

namespace Vantorel {
namespace {

// Adds the AI hooks to the copy drive fixture. The agent table belongs to the process, so TearDown
// empties it before the copies go; slots left behind would count against the next test.
class AgentTableTest : public CopyDriveEngineTest {
protected:
    void SetUp() override {
        CopyDriveEngineTest::SetUp();
        ASSERT_TRUE(AttachCopyDriveAiHooks());
    }
    void TearDown() override {
        ClearAgentTable();
        CopyDriveEngineTest::TearDown();
    }
    // A copy with an AI agent, walking by its AI toward +x; its tree runs after one world step.
    Engine::Handle<Engine::Entity> Walker(uint64_t netId) {
        Engine::Handle<Engine::Entity> copy = Copy(netId, {0, 0, 0, 1});
        Engine::AddAIAgent(*copy.Get());
        Engine::StartMoveCommand(copy, {100, 0, 0, 1}, Engine::MoveType::Walk);
        // Lets the tree start, so that retiring the agent afterwards has a running tree to stop.
        Engine::StepWorld(kStep);
        return copy;
    }
    // Whether the copy's AI walks it in one world step.
    static bool Walks(Engine::Entity& copy) {
        float before = copy.WorldPosition().X;
        Engine::StepWorld(kStep);
        return copy.WorldPosition().X > before;
    }
};

// Follows a retired agent through its states: listed, stopped at the next update, refused a new
// start, and still blocked after its slot is released.
TEST_F(AgentTableTest, ARetiredAgentStopsItsTreeAndIsNotUpdatedOrStartedAgain) {
    Engine::Handle<Engine::Entity> copy = Walker(20);
    EXPECT_TRUE(Walks(*copy.Get()));
    ASSERT_TRUE(RetireCopyAgent(20, copy));
    EXPECT_TRUE(IsAgentListed(20));
    EXPECT_TRUE(RetireCopyAgent(20, copy)) << "listed already";
    // Must be asked before the next world step, since the first Walks call below stops the agent.
    EXPECT_FALSE(IsAgentStopped(20)) << "stopped at its next update";
    EXPECT_FALSE(Walks(*copy.Get()));
    EXPECT_TRUE(IsAgentStopped(20));
    Engine::AIAgent& agent = *Engine::FindAIAgent(*copy.Get());
    EXPECT_FALSE(agent.TreeRuns());
    agent.treeState = 0;  // the engine would start the tree again
    EXPECT_FALSE(Walks(*copy.Get()));
    EXPECT_FALSE(Walks(*copy.Get()));
    EXPECT_EQ(agent.treeState, 0) << "tree start is refused for a stopped agent";

    // Released while the entity lives, the stopped agent stays blocked.
    ReleaseAgentSlots(20);
    EXPECT_FALSE(IsAgentListed(20));
    EXPECT_FALSE(Walks(*copy.Get()));
}

// No world step lies between retiring and releasing, so the tree was not stopped and the agent
// goes on walking, unlike a stopped one in the test above.
TEST_F(AgentTableTest, AnAgentThatNeverStoppedIsFreedOnReleaseAndWalksAgain) {
    Engine::Handle<Engine::Entity> copy = Walker(21);
    ASSERT_TRUE(RetireCopyAgent(21, copy));
    ReleaseAgentSlots(21);
    EXPECT_FALSE(IsAgentListed(21));
    EXPECT_TRUE(Walks(*copy.Get()));
}

TEST_F(AgentTableTest, GameStopFreesStoppedSlotsSoTheAgentsCanRunAgain) {
    Engine::Handle<Engine::Entity> copy = Walker(22);
    ASSERT_TRUE(RetireCopyAgent(22, copy));
    EXPECT_FALSE(Walks(*copy.Get()));
    ASSERT_TRUE(IsAgentStopped(22));
    ReleaseAllCopyDrives();
    // This is what lets a stopped agent run again; ReleaseAgentSlots alone leaves it blocked, as
    // the first test of this fixture shows.
    ClearAgentTable();
    SweepCopyControllers();
    EXPECT_FALSE(IsAgentListed(22));
    Engine::FindAIAgent(*copy.Get())->treeState = 0;
    // The engine spends this step on starting the tree, so the walk is measured in the next one.
    Engine::StepWorld(kStep);  // the tree starts again
    EXPECT_TRUE(Walks(*copy.Get()));
}

TEST_F(AgentTableTest, ASlotWhoseEntityIsGoneIsFreed) {
    Engine::Handle<Engine::Entity> copy = Walker(23);
    ASSERT_TRUE(RetireCopyAgent(23, copy));
    // Makes the agent a stopped one, the kind that stays blocked after a plain release, so the
    // test shows that an expired entity frees even such a slot.
    EXPECT_FALSE(Walks(*copy.Get()));
    Engine::RemoveWorldEntity(copy->entityId);
    copy.Reset();
    FreeExpiredAgentSlots();
    EXPECT_FALSE(IsAgentListed(23));
    EXPECT_FALSE(IsAgentStopped(23));
}

TEST_F(AgentTableTest, AFullTableRefusesFurtherAgents) {
    std::vector<Engine::Handle<Engine::Entity>> copies;
    // Ids 100 to 355 are 256 agents, one for each slot. The world is not stepped, so none of them
    // is stopped, and releasing one really gives its slot back.
    for (uint64_t netId = 100; netId < 356; ++netId) {
        copies.push_back(Copy(netId, {0, 0, 0, 1}));
        Engine::AddAIAgent(*copies.back().Get());
        ASSERT_TRUE(RetireCopyAgent(netId, copies.back())) << netId;
    }
    Engine::Handle<Engine::Entity> one = Copy(400, {0, 0, 0, 1});
    Engine::AddAIAgent(*one.Get());
    EXPECT_FALSE(RetireCopyAgent(400, one));
    ReleaseAgentSlots(100);  // never stopped: freed
    EXPECT_TRUE(RetireCopyAgent(400, one));
}

// The first refusal is for the missing agent. Once an agent is added, the second can only come
// from the cleared attach state.
TEST_F(AgentTableTest, ACopyWithoutAnAgentOrNotAttachedIsNotListed) {
    Engine::Handle<Engine::Entity> bare = Copy(24, {0, 0, 0, 1});
    EXPECT_FALSE(RetireCopyAgent(24, bare));
    Engine::AddAIAgent(*bare.Get());
    bare->attachState = 0;
    EXPECT_FALSE(RetireCopyAgent(24, bare));
    EXPECT_FALSE(IsAgentListed(24));
}

}  // namespace
}  // namespace Vantorel
