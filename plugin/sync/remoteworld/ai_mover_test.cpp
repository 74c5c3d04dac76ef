/*
 * Drives MoveCopyByAI tick by tick against a puppet in the fixture's world and checks the recorded
 * script calls, the log, the puppet's position and the flags in its record. The record carries
 * over between ticks, so many steps depend on the ones before, and tests assign a fresh record
 * where they need a clean start. The last tests cover animation lookups and the exploration
 * feature.
 */
#include "plugin/sync/remoteworld/ai_mover.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "plugin/sync/common/exploration_feature.h"
#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

using Testing::RemoteWorldTest;

constexpr float kFrame = 1.0f / 60;

// Places one puppet at (10, 10, 0) and keeps the record that the mover would hold for it between
// ticks.
class AiMoverTest : public RemoteWorldTest {
protected:
    void SetUp() override {
        RemoteWorldTest::SetUp();
        copy_ = Engine::MakeHandle<Engine::NPCPuppet>();
        copy_->entityId = Engine::EntityID{kCopy};
        copy_->SetWorldPosition({10, 10, 0, 1});
        Engine::AddWorldEntity(copy_);
        record_.groundZ = 0;
        record_.groundZValid = true;
    }

    // A sample at (x, y, z) with a gait and a velocity along x.
    static SampledState Sample(float x, float y, float z, uint8_t gait, float vx = 0) {
        SampledState s;
        s.x = x;
        s.y = y;
        s.z = z;
        s.gait = gait;
        s.vx = vx;
        return s;
    }

    // Takes the puppet's present position as the current one, so a test moves the copy by setting
    // its world position. The server time is always 0, the time against which the history is read.
    void Move(const SampledState& s, float dt = kFrame) {
        MoveCopyByAI(System(), 77, record_, Engine::Handle<Engine::IScriptable>(copy_), kCopy, s, copy_->WorldPosition(),
                     0, dt);
    }

    std::vector<std::string> Commands() { return Calls("MoveRemotePuppet"); }

    static constexpr uint64_t kCopy = 4242;
    Engine::Handle<Engine::NPCPuppet> copy_;
    RemotePlayerRecord record_;
};

TEST_F(AiMoverTest, ACopyFarFromItsSampleIsPutThereOnce) {
    // 30 m across and 4 m up make about 30.27 m, just over the limit; the horizontal 30 m alone
    // would not snap.
    Move(Sample(40, 10, 4, 1, 2));
    EXPECT_EQ(copy_->WorldPosition(), (Engine::Vector4{40, 10, 4, 1}));
    EXPECT_TRUE(Logged("Remote puppet 77 snapped over 30.0 m")) << "the horizontal distance";
    EXPECT_EQ(record_.moveGait, -1);
    copy_->SetWorldPosition({10, 10, 0, 1});
    // Only one frame has passed, so the 5 s pause on the message is still running.
    Move(Sample(45, 10, 0, 1, 2));
    EXPECT_EQ(copy_->WorldPosition().X, 45) << "snapped again";
    EXPECT_FALSE(Logged("Remote puppet 77 snapped over 35.0 m")) << "but logged once in 5 s";
}

TEST_F(AiMoverTest, ALaggingJoggerSprintsUntilItCatchesUp) {
    record_.history.Push(PlayerSnapshot{0, 12, 10, 0, 3.5f, 0, 0, 90, 0, 90, 0, 1, 1, 0, 2}, 0.05, 0);
    // A lag of 2 m is over 1.5 m, so gait 2 is raised to 3, the last field of the recorded call.
    Move(Sample(12, 10, 0, 2, 3.5f));  // 2 m ahead along its motion
    ASSERT_FALSE(Commands().empty());
    EXPECT_TRUE(Commands().back().ends_with("|3")) << Commands().back();
    EXPECT_TRUE(record_.catchUp);
    copy_->SetWorldPosition({11.5f, 10, 0, 1});  // 0.5 m behind
    // The lag of 0.5 m is below 0.6 m, which ends the catching up; the changed gait then calls for
    // a new command.
    Move(Sample(12, 10, 0, 2, 3.5f), 0.2f);
    EXPECT_FALSE(record_.catchUp);
    EXPECT_TRUE(Commands().back().ends_with("|2")) << "its own gait again: " << Commands().back();
}

TEST_F(AiMoverTest, AStandingCopyWalksOnlyBeyondItsThreshold) {
    Move(Sample(10.3f, 10, 0, 0));  // 0.3 m: nudged, not walked
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(record_.nudging);
    EXPECT_EQ(Calls("TeleportPuppet").size(), 1u);
    EXPECT_NEAR(copy_->WorldPosition().X, 10 + 0.3f * 0.1f, 1e-4) << "a share min(6 dt, 1) of the error";

    copy_->SetWorldPosition({10, 10, 0, 1});
    // A fresh record drops the nudge started above, so the walk begins from a clean state.
    record_ = RemotePlayerRecord{};
    Move(Sample(10.5f, 10, 0, 0));  // 0.5 m: walked back
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_TRUE(record_.settling);
    copy_->SetWorldPosition({10.3f, 10, 0, 1});
    // With the cooldown over and more than a second since the last command, the same target may be
    // sent again; otherwise the second walk would give no new call.
    record_.commandCooldown = 0;
    record_.sinceCommand = 2;
    Move(Sample(10.5f, 10, 0, 0));  // 0.2 m while settling: still walked
    EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(AiMoverTest, NudgesCloseSmallErrorsWithinTheirLimits) {
    struct Case {
        const char* name;
        Engine::Vector4 sample;  // the copy stands at (10, 10, 0)
        bool nudges;
    };
    // The first case stays under both limits, 0.12 m across and 0.25 m in height; the other two
    // each pass just one. The last case has to remain last, because the loop after the table
    // carries on with its copy and record.
    const Case cases[] = {
        {"0.1 m off and level: left alone", {10.1f, 10, 0, 1}, false},
        {"0.1 m off and 0.3 m lower: nudged", {10.1f, 10, -0.3f, 1}, true},
        {"0.13 m off: nudged", {10.13f, 10, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy_->SetWorldPosition({10, 10, 0, 1});
        record_ = RemotePlayerRecord{};
        Move(Sample(c.sample.X, c.sample.Y, c.sample.Z, 0));
        EXPECT_EQ(record_.nudging, c.nudges);
    }
    // A nudge ends within 0.04 m and 0.08 m.
    for (int frame = 0; frame < 60 && record_.nudging; ++frame) Move(Sample(10.13f, 10, 0, 0));
    // Each tick leaves nine tenths of the error, so 0.13 m falls below 0.04 m after about a dozen,
    // well within the 60 allowed.
    EXPECT_FALSE(record_.nudging);
    EXPECT_FALSE(record_.nudgeGaveUp);
    EXPECT_LE(std::fabs(copy_->WorldPosition().X - 10.13f), 0.04f);
    // One that cannot arrive (the copy is held in place) gives up after 1.5 s.
    record_ = RemotePlayerRecord{};
    int frames = 0;
    for (; frames < 200; ++frames) {
        // Putting the copy back each frame keeps the error at 0.2 m: enough to go on nudging, too
        // little to start a walk at 0.35 m.
        copy_->SetWorldPosition({10, 10, 0, 1});
        Move(Sample(10.2f, 10, 0, 0));
        if (record_.nudgeGaveUp) break;
    }
    EXPECT_TRUE(record_.nudgeGaveUp);
    EXPECT_NEAR(frames * kFrame, 1.5f, 0.05f);
}

TEST_F(AiMoverTest, CommandsAreHeldWithinTenMetresAndFourUpOrDown) {
    RemotePlayerRecord r;
    Engine::Handle<Engine::IScriptable> copy(copy_);
    // The target is 25 m away, so x is scaled to 10, and the height of 6 is clamped to 4.
    SendMoveCommand(System(), r, copy, kCopy, {0, 0, 0, 1}, {25, 0, 6, 1}, 1);
    EXPECT_EQ(Calls("MoveRemotePuppet").back(), "entity 4242|10,0,4,1|0|1");
    EXPECT_TRUE(r.moveActive);
    EXPECT_EQ(r.commandCooldown, 0.12f);
    EXPECT_EQ(r.commands, 1u);
}

TEST_F(AiMoverTest, ADeclinedCommandStaysActiveAndIsRetriedAfterTheCooldown) {
    record_.history.Push(PlayerSnapshot{0, 10, 10, 0, 1.5f, 0, 0, 90, 0, 90, 0, 1, 1, 0, 1}, 0.05, 0);
    copy_->dead = true;  // the scripts decline to move a dead puppet
    Move(Sample(10.3f, 10, 0, 1, 1.5f));
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_TRUE(record_.moveActive);
    EXPECT_TRUE(System().aiCommands.empty());
    // 0.05 s later the cooldown of 0.12 s is still running, and neither the gait nor the player's
    // moving state has changed to override it.
    Move(Sample(10.3f, 10, 0, 1, 1.5f), 0.05f);
    EXPECT_EQ(Commands().size(), 1u) << "within the cooldown";
    // 70 frames are about 1.17 s, past the one second after which a command is renewed.
    for (int frame = 0; frame < 70; ++frame) Move(Sample(10.3f, 10, 0, 1, 1.5f));
    EXPECT_GE(Commands().size(), 2u) << "again after a second";
}

TEST_F(AiMoverTest, WithoutSlidesAHeightErrorIsStillClosed) {
    // With no sideways slide, height can only be corrected through the mismatch timer, which needs
    // more than 0.4 s; the 30 frames below give 0.5 s.
    UseOptions("sync_slide=0\n");
    record_.history.Push(PlayerSnapshot{0, 13, 10, 2, 1.5f, 0, 0, 90, 0, 90, 0, 1, 1, 0, 1}, 0.05, 0);
    for (int frame = 0; frame < 30; ++frame) {
        float x = copy_->WorldPosition().X;
        Move(Sample(13, 10, 2, 1, 1.5f));
        EXPECT_EQ(copy_->WorldPosition().X, x) << "never slid sideways";
    }
    EXPECT_GT(record_.heightMismatch, 0.4f);
    float z = copy_->WorldPosition().Z;
    // Within 1 m the mismatch timer would reset and the next tick would not move the copy, so the
    // rate below could not be measured.
    ASSERT_GT(2 - z, 1) << "still far below";
    Move(Sample(13, 10, 2, 1, 1.5f));
    EXPECT_NEAR(copy_->WorldPosition().Z - z, std::max(3 * (2 - z), 4.0f) * kFrame, 1e-3) << "at max(3 |dz|, 4) m/s";
}

TEST(AnimationTableTest, InverseCurveAndClipCycle) {
    // The curve's value at each point is its own index, so a lookup of 2.5 gives 2.5 of 16 steps,
    // and values outside 0 to 16 are held at the ends.
    std::array<float, 17> line{};
    for (int i = 0; i < 17; ++i) line[i] = static_cast<float>(i);
    EXPECT_FLOAT_EQ(InverseCurveLookup(line, 2.5f), 2.5f / 16);
    EXPECT_FLOAT_EQ(InverseCurveLookup(line, 16), 1);
    EXPECT_FLOAT_EQ(InverseCurveLookup(line, -1), 0);
    EXPECT_FLOAT_EQ(InverseCurveLookup(line, 40), 1);

    ClipTimes first[] = {{2, 1, 0}, {4, 2, 0.5f}};
    ClipTimes second[9] = {};
    second[8] = {3, 1.5f, -1};
    ClipClock clock{0.25f, 0.7f};
    // The expected shares fit (0.25 + 0.5) / 2 = 0.375 for the first entry and (0.25 - 1) / 1.5 =
    // -0.5, wrapped to 0.5, for the second.
    EXPECT_FLOAT_EQ(ClipCycleTime(first, second, clock, 1, 1), 4 * 0.375f);
    EXPECT_FLOAT_EQ(ClipCycleTime(first, second, clock, 3, 0), 3 * (1 - 0.5f)) << "a negative remainder wraps";
    // Where no entry is chosen, the result is the clock's second value, 0.7.
    EXPECT_FLOAT_EQ(ClipCycleTime(first, second, clock, 0, 0), 0.7f);
    EXPECT_FLOAT_EQ(ClipCycleTime(first, second, clock, 1, 5), 0.7f) << "no such entry";
}

TEST_F(AiMoverTest, TheExplorationFeatureCarriesItsValues) {
    Engine::Handle<Engine::IScriptable> copy(copy_);
    // Both functions end in the same script call, so one recorded list shows their values in
    // order.
    ApplyExplorationFeature(1.0f, copy, 1, 1);
    ApplyExplorationValues(copy, 7, 2, 3, 0.25f);
    EXPECT_EQ(Calls("ApplyRemoteFeature"),
              (std::vector<std::string>{"entity 4242|exploration|exploration 5,1,0,0,0.08",
                                        "entity 4242|exploration|exploration 7,2,3,0,0.25"}));
}

}  // namespace
}  // namespace Vantorel
