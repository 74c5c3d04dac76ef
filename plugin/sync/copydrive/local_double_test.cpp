/*
 * Drives the double in a small in-process world, one frame at a time, and checks the outcome
 * through its DoubleState, the log lines and the animation data written to the puppet. The
 * fixture's Drive moves the clocks on, calls DriveDouble and steps the world, so the number of
 * calls sets how much time has passed: 60 make one second. The tests lean on that to cross the
 * limits for gaps, standing and holds.
 */
#include "plugin/sync/copydrive/local_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/engine/ai_agents.h"
#include "platform/engine/move_controllers.h"
#include "plugin/sync/copydrive/controller.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/push.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "plugin/sync/remoteworld/registry.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

constexpr float kDt = 1.0f / 60;

class LocalDoubleTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();
        RemoteWorldTest::SetUp();
        // Comes after the base SetUp, and tests that need other options call UseOptions again,
        // listing all they need.
        UseOptions("copydrive=1\ncopy_traversal=1\n");
    }
    void TearDown() override {
        // The drives and the agent table are cleared before the base class takes its world down,
        // so the next test starts without them.
        ReleaseAllCopyDrives();
        ClearAgentTable();
        RemoteWorldTest::TearDown();
    }

    // Place turns the small number into an entity id, so 1 shows up in the logs as 5001. The
    // puppet is also given locomotion and an AI agent, which a bare entity lacks.
    Engine::Handle<Engine::Entity> Puppet(uint64_t id) {
        Engine::Handle<Engine::Entity> puppet = Place(id, {1, 0, 0, 1});
        Engine::AddLocomotion(*puppet.Get());
        Engine::AddAIAgent(*puppet.Get());
        return puppet;
    }

    // Both clocks move on before the drive, so DriveDouble sees a step of 1/60 s. The world is
    // stepped afterwards, so that the pushed command takes effect before the test looks. Any
    // action other than 0 is sent with style 2.
    bool Drive(const Engine::Handle<Engine::Entity>& puppet, float yaw = 0, float speed = 0, int32_t action = 0,
               Engine::Vector4 at = {1, 0, 0, 1}) {
        System().sessionTime += kDt;
        Win::AdvanceSteadyClock(static_cast<int64_t>(kDt * 1e9));
        bool driven = DriveDouble(System(), puppet, at, yaw, speed, action == 0 ? 0 : 2, action);
        Engine::StepWorld(kDt);
        return driven;
    }

    DoubleState& Double() { return Sync().localDouble; }

    // Counts the matching lines, for tests where a message must come an exact number of times and
    // not merely appear.
    size_t LinesWith(const std::string& text) {
        std::vector<std::string> lines = LogLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(LocalDoubleTest, TheDoubleIsEngagedOnceReplacedByAnotherEntityAndReleased) {
    Engine::Handle<Engine::Entity> first = Puppet(1), second = Puppet(2);
    ASSERT_TRUE(Drive(first));
    // A second drive of the same entity must not engage again, which the count of one line below
    // proves.
    ASSERT_TRUE(Drive(first));
    EXPECT_EQ(LinesWith("[double] engaged, entity 5001"), 1u);
    EXPECT_TRUE(IsCopyDriveEngaged(kDoubleKey));
    EXPECT_EQ(Engine::CurrentControllerName(*Engine::FindMoveComponent(*first.Get())), "VantorelCopyDrive");

    ASSERT_TRUE(Drive(second));
    EXPECT_TRUE(Logged("[double] replaced: entity 5001 gives way to 5002"));
    EXPECT_TRUE(Logged("[double] released, entity 5001"));
    EXPECT_EQ(LinesWith("[double] engaged, entity 5002"), 1u);
    EXPECT_EQ(Double().entity, 5002u);

    ReleaseDouble(System());
    EXPECT_TRUE(Logged("[double] released, entity 5002"));
    EXPECT_EQ(Double().entity, 0u);
    EXPECT_FALSE(IsCopyDriveEngaged(kDoubleKey));
    ReleaseDouble(System());
    EXPECT_EQ(LinesWith("[double] released"), 2u) << "no double, nothing to release";

    Engine::Handle<Engine::Entity> detached = Puppet(3);
    // An entity that is not attached is turned away by the first checks in DriveDouble, before
    // anything is engaged.
    detached->attachState = 0;
    EXPECT_FALSE(Drive(detached));
}

TEST_F(LocalDoubleTest, TheHeadingFollowsTheYawAndStartsAfreshAfterAGap) {
    Engine::Handle<Engine::Entity> puppet = Puppet(1);
    ASSERT_TRUE(Drive(puppet, 0, 1.5f, 3));
    ASSERT_TRUE(Drive(puppet, 0, 1.5f, 3));
    ASSERT_TRUE(Drive(puppet, 90, 1.5f, 3));
    EXPECT_GT(Double().heading, 0);
    EXPECT_LT(Double().heading, 90) << "damped toward the yaw";
    // Together with the 1/60 s that Drive adds this is over 0.5 s, so the next heading is taken
    // over instead of damped.
    System().sessionTime += 0.6;
    ASSERT_TRUE(Drive(puppet, -120, 1.5f, 3));
    EXPECT_EQ(Double().heading, -120) << "a gap over 0.5 s starts the heading afresh";

    Engine::SetClipLength("idle_to_idle_270", 1.2f);
    // 12 frames are 0.2 s. The drive after them brings the standing time to about 0.22 s, still
    // short of the 0.4 s a turn in place needs.
    for (int i = 0; i < 12; ++i) Drive(puppet, -120);
    Drive(puppet, -30);
    EXPECT_FALSE(Double().turn.turning) << "0.2 s of standing: the heading is damped";
    System().sessionTime += 0.6;
    Drive(puppet, -120);
    // Another 0.5 s of standing takes the double past the limit, so the jump of 90 degrees in yaw
    // now starts a turn clip.
    for (int i = 0; i < 30; ++i) Drive(puppet, -120);
    Drive(puppet, -30);
    EXPECT_TRUE(Double().turn.turning) << "after 0.4 s of standing a big turn plays its clip";
}

TEST_F(LocalDoubleTest, OwnTraversalsAreLoggedUpToTheHundredAndTwentiethAndSayWhyTheyAreDropped) {
    UseOptions("copydrive=1\ncopy_traversal=0\n");
    // No double exists yet either, but the option is tested first and gives the reason in the log.
    OwnTraversal(System(), "1|0|0|0|0|0.5|1.2|1.2|0.3|0");
    EXPECT_TRUE(Logged("[trv] own '1|0|0|0|0|0.5|1.2|1.2|0.3|0' dropped: copy_traversal is off"));
    UseOptions("copydrive=1\ncopy_traversal=1\n");
    OwnTraversal(System(), "0");
    EXPECT_TRUE(Logged("[trv] own '0' dropped: no double"));

    Engine::Handle<Engine::Entity> puppet = Puppet(1);
    ASSERT_TRUE(Drive(puppet));
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"1|0|0|0", "[trv] own '1|0|0|0' refused: the line does not read as ten numbers"},
        {"1|0|0|0|0|0.5|0.1|1.2|0.3|0", "[trv] own '1|0|0|0|0|0.5|0.1|1.2|0.3|0' refused: climb with a rise of 0.2 m or less"},
        {"1|0|0|0|0|0.5|1.2|1.2|0.3|0", "[trv] own begin '1|0|0|0|0|0.5|1.2|1.2|0.3|0', double 5001, jump phase 0 (0.00 s), gap 0.00 s"},
        {"0", "[trv] own end, waiting 1, active 0"},
    };
    // The order of the cases matters. The third begins a move and no drive follows it, so the
    // fourth finds it still waiting and not active. The second differs from the third only in its
    // seventh number, 0.1 instead of 1.2, and that alone gets it refused.
    for (const Case& c : cases) {
        OwnTraversal(System(), c.text);
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
    // Six lines are logged by now, so the first 114 of these calls use up the rest and the others
    // say nothing.
    for (int i = 0; i < 200; ++i) OwnTraversal(System(), "2|0|0|0|0|2|0|1|0.5|0");
    EXPECT_EQ(LinesWith("[trv] own"), 120u);
}

// With trv_diag the features the engine applies to the double while it climbs are counted and
// summed up in one line when the climb ends; the watch then ends.
TEST_F(LocalDoubleTest, TheFeaturesAppliedToTheDoubleWhileItClimbsAreSummedUpWhenTheClimbEnds) {
    UseOptions("copydrive=1\ncopy_traversal=1\ntrv_diag=1\n");
    // The hooks must be attached before the climb, or the watch cannot start and a different line
    // is logged.
    ASSERT_TRUE(AttachLocomotionDiagHooks());
    Engine::Handle<Engine::Entity> puppet = Puppet(1);
    ASSERT_TRUE(Drive(puppet));
    OwnTraversal(System(), "1|0|0|0|0|0.5|1.2|1.2|0.3|0");
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Drive(puppet));
    EXPECT_TRUE(Double().featureWatch) << "watching while the climb moves the double";
    OwnTraversal(System(), "0");
    // The climb does not end on the frame it is told to, so the loop drives on until the summary
    // appears, for 4 s at most.
    for (int i = 0; i < 240 && LinesWith("[trv] features") == 0; ++i) ASSERT_TRUE(Drive(puppet));
    std::vector<std::string> lines = LogLines();
    auto summary = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("[trv] features on the double while the move lasted: ");
    });
    ASSERT_NE(summary, lines.end());
    EXPECT_NE(summary->find("exploration (animAnimFeature_NPCExploration) x"), std::string::npos) << *summary;
    EXPECT_EQ(summary->find("hooks are not attached"), std::string::npos);
    EXPECT_EQ(SummariseWatchedFeatures(), "nothing") << "the watch ended with the climb";
    // Another half second of driving shows that the summary is written once per move and not on
    // each frame after it.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Drive(puppet));
    EXPECT_EQ(LinesWith("[trv] features"), 1u);
}

TEST_F(LocalDoubleTest, ASwingHoldStandsTheDoubleStillUnlessThePlayerRunsFastEnough) {
    Engine::Handle<Engine::Entity> puppet = Puppet(1);
    // Reads the action from the last block written to the puppet, so the check covers the whole
    // way from DriveDouble to the animation. If nothing was written the action is 0.
    auto action = [&] {
        LocomotionBlock block{};
        if (auto bytes = Engine::LastLocomotionBlock(*puppet.Get())) std::memcpy(&block, bytes->data(), sizeof block);
        return block.action;
    };
    ASSERT_TRUE(Drive(puppet, 0, 1.5f, 3));
    ASSERT_TRUE(Drive(puppet, 0, 1.5f, 3, {1, 0.05f, 0, 1}));
    EXPECT_EQ(action(), 3) << "walking";
    // Half a second of hold. The next drive takes off 1/60 s, so the entry must still be there
    // while the action has dropped to 0.
    System().copyActionHold[puppet->entityId] = 0.5f;
    Drive(puppet, 0, 1.5f, 3, {1, 0.1f, 0, 1});
    EXPECT_TRUE(System().copyActionHold.contains(puppet->entityId));
    EXPECT_EQ(action(), 0) << "held";

    // With the limit at 1 the speed of 1.5 ends the hold at once, although most of its time is
    // left.
    UseOptions("copydrive=1\ndouble_swing_hold_speed=1\n");
    Drive(puppet, 0, 1.5f, 3, {1, 0.2f, 0, 1});
    EXPECT_FALSE(System().copyActionHold.contains(puppet->entityId)) << "a player faster than the limit ends the hold";
}

}  // namespace
}  // namespace Vantorel
