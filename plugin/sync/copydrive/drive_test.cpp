/*
 * Runs copies through DriveCopy in a test world and checks what comes out: the record, the log,
 * the script calls, the locomotion block and the copy's own position. Drive is the pivot: it moves
 * the clocks on by 1/60 s, reads where the copy stands, calls DriveCopy and then steps the world,
 * whose controllers carry out what was pushed. The records belong to the fixture, but the drive
 * and agent tables do not, so they are emptied after each test.
 */
#include "plugin/sync/copydrive/drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "platform/engine/ai_agents.h"
#include "platform/engine/ai_commands.h"
#include "platform/engine/animation_features.h"
#include "platform/engine/animation_worker.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/resource_path.h"
#include "plugin/sync/copydrive/animation_layer.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/traversal.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

constexpr float kDt = 1.0f / 60;

// Copies driven frame by frame as the copy tick drives them, the engine stepping their
// controllers after each frame.
class CopyDriveTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();  // the AI hooks are detours
        RemoteWorldTest::SetUp();
        // With no lead AnimationSample hands back the plain sample, so the speed and gait a test
        // puts in are exactly what the planning gets. Tests that set options of their own repeat
        // both settings.
        UseOptions("copydrive=1\ncopydrive_anim_lead=0\n");
    }
    void TearDown() override {
        // Drives and agents are looked up by net id alone, without a system, so they would outlive
        // the fixture. They are let go before the base class takes the world down.
        ReleaseAllCopyDrives();
        ClearAgentTable();
        RemoteWorldTest::TearDown();
    }

    // A remote's copy with a move component, an animation controller and an AI agent.
    Engine::Handle<Engine::Entity> Copy(uint64_t netId, Engine::Vector4 at) {
        // The entity ids come out as 5000 + netId, which is why the tests look for 5007 or 5015.
        Engine::Handle<Engine::Entity> copy = Place(netId, at);
        Engine::AddLocomotion(*copy.Get());
        Engine::AddAIAgent(*copy.Get());
        System().registry.known[netId] = RemoteEntityInfo{};
        return copy;
    }

    // A sample at (x, y) walking with velocity (vx, vy) at the gait (0 standing).
    static SampledState At(float x, float y, float vx = 0, float vy = 0, uint8_t gait = 0) {
        SampledState s;
        s.x = x;
        s.y = y;
        s.vx = vx;
        s.vy = vy;
        s.gait = gait;
        return s;
    }

    // One frame of the copy: the drive, then (unless told otherwise) the world's step.
    bool Drive(uint64_t netId, const SampledState& s, bool worldSteps = true) {
        Engine::Handle<Engine::Entity> copy = CopyOf(netId);
        Win::AdvanceSteadyClock(static_cast<int64_t>(kDt * 1e9));
        t_ += kDt;
        // Taken before the world steps, so DriveCopy sees the place at the start of the frame.
        // Without a copy the handle stays empty and Engage turns it down.
        Engine::Vector4 at = copy ? copy->WorldPosition() : Engine::Vector4{0, 0, 0, 1};
        uint64_t entityId = copy ? copy->entityId.hash : 0;
        Engine::Handle<Engine::IScriptable> entity = copy;
        bool driven = DriveCopy(System(), netId, records_[netId], entity, entityId, s, at, t_, kDt);
        if (worldSteps) Engine::StepWorld(kDt);
        return driven;
    }
    // Frames of the same sample for `seconds`; how many the copy drive drove.
    int DriveFor(uint64_t netId, const SampledState& s, float seconds) {
        int driven = 0;
        // Rounded rather than cut: 0.9 s divided by kDt can come out just under 54, and a cast
        // alone would then lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) driven += Drive(netId, s);
        return driven;
    }

    static LocomotionBlock BlockOf(const Engine::Handle<Engine::Entity>& copy) {
        LocomotionBlock block{};
        auto bytes = Engine::LastLocomotionBlock(*copy.Get());
        // A copy with no block yet yields an all-zero one, which reads the same as style 0 and
        // action 0.
        if (bytes) std::memcpy(&block, bytes->data(), sizeof block);
        return block;
    }

    size_t LinesWith(const std::string& text) {
        std::vector<std::string> lines = LogLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    RemotePlayers records_;
    double t_ = 10;
};

TEST_F(CopyDriveTest, AWalkingCopyIsDrivenThroughTheEngineWithItsStyleAndAction) {
    Engine::Handle<Engine::Entity> copy = Copy(7, {0, 0, 0, 1});
    SampledState walk = At(0, 1, 0, 1.4f, 1);
    ASSERT_TRUE(Drive(7, walk));
    EXPECT_TRUE(records_[7].drive.engaged);
    EXPECT_TRUE(IsCopyDriveEngaged(7));
    EXPECT_EQ(LinesWith("[copydrive] 7: engaged, entity 5007, game thread "), 1u);
    // moveGait is style * 100 + action, so 203 is style 2 with action 3, the pair expected in the
    // block below.
    EXPECT_EQ(records_[7].moveGait, 203);
    EXPECT_EQ(Engine::CurrentControllerName(*Engine::FindMoveComponent(*copy.Get())), "VantorelCopyDrive");

    for (int i = 0; i < 30; ++i) {
        // The sample moves by its own velocity: 30 frames add 0.7 m, so it ends 1.7 m north while
        // the copy follows from the origin.
        walk.y += 1.4f * kDt;
        ASSERT_TRUE(Drive(7, walk));
    }
    LocomotionBlock block = BlockOf(copy);
    EXPECT_EQ(block.style, 2);
    EXPECT_EQ(block.action, 3);
    EXPECT_GT(copy->WorldPosition().Y, 0.5f) << "the engine's move step walks it";
    EXPECT_NEAR(records_[7].yaw, 0, 1) << "faces its course, north";

    // The gait is still 1 although the speed is down to 0.1 m/s, so the walk must hold; standing
    // with gait 0, below, ends it.
    ASSERT_TRUE(Drive(7, At(walk.x, walk.y, 0, 0.1f, 1)));
    EXPECT_EQ(records_[7].moveGait, 203) << "a pause within the walk";
    DriveFor(7, At(walk.x, walk.y), 0.5f);
    EXPECT_EQ(records_[7].moveGait, 0);
    EXPECT_EQ(LinesWith("engaged"), 1u) << "engaged once";
}

TEST_F(CopyDriveTest, AFailedEngageIsRetriedEverySecondAndGivenUpAfterEight) {
    Engine::Handle<Engine::Entity> bare = Place(8, {0, 0, 0, 1});  // no move component
    System().registry.known[8] = RemoteEntityInfo{};
    EXPECT_FALSE(Drive(8, At(0, 0)));
    EXPECT_EQ(records_[8].drive.engageFailures, 1);
    // The first failure set the retry timer to 1 s. These 54 frames leave about 0.1 s of it, and
    // the 12 frames below cross it for the second attempt.
    EXPECT_EQ(DriveFor(8, At(0, 0), 0.9f), 0);
    EXPECT_EQ(records_[8].drive.engageFailures, 1) << "no attempt within the second";
    DriveFor(8, At(0, 0), 0.2f);
    EXPECT_EQ(records_[8].drive.engageFailures, 2);
    // Attempts 3 to 8 follow a second apart. The eighth is due about 7 s after the first, and 1.1
    // s plus 6.2 s makes 7.3 s, short of a ninth at 8 s.
    DriveFor(8, At(0, 0), 6.2f);
    EXPECT_EQ(records_[8].drive.engageFailures, 8);
    EXPECT_TRUE(records_[8].drive.givenUp);
    EXPECT_EQ(LinesWith("[copydrive] 8: stays on the AI scheme, no moveComponent"), 1u);

    Engine::Handle<Engine::Entity> detached = Copy(9, {0, 0, 0, 1});
    // Engage leaves a detached copy before it reaches the timer or the counter.
    detached->attachState = 0;
    EXPECT_FALSE(DriveCopy(System(), 9, records_[9], detached, 5009, At(0, 0), {0, 0, 0, 1}, t_, kDt));
    EXPECT_EQ(records_[9].drive.engageFailures, 0) << "a copy not in the world is not tried";
}

TEST_F(CopyDriveTest, ACopyWhoseControllerTheEngineTookIsEngagedAgainAndGivenUpAtTheThirdLoss) {
    Engine::Handle<Engine::Entity> copy = Copy(10, {0, 0, 0, 1});
    for (int loss = 1; loss <= 2; ++loss) {
        // Engages the copy in the first pass; in the second it is still engaged from the end of
        // the first.
        ASSERT_TRUE(Drive(10, At(0, 0)));
        Engine::DropController(*Engine::FindMoveComponent(*copy.Get()));
        EXPECT_TRUE(Drive(10, At(0, 0))) << "engaged again in the same frame";
        EXPECT_EQ(LinesWith("[copydrive] 10: the engine took the controller away (" + std::to_string(loss) + ")"), 1u);
    }
    // The third loss reaches kLossesToGiveUp, so NoteControllerLoss returns false and Engage makes
    // no further attempt.
    Engine::DropController(*Engine::FindMoveComponent(*copy.Get()));
    EXPECT_FALSE(Drive(10, At(0, 0)));
    EXPECT_TRUE(records_[10].drive.givenUp);
    EXPECT_EQ(records_[10].moveGait, -1);
    EXPECT_EQ(LinesWith("[copydrive] 10: back on the AI scheme for good"), 1u);
    EXPECT_TRUE(System().respawnList.empty()) << "its agent still ran";
}

TEST_F(CopyDriveTest, ACopyWhoseRetiredAgentStoppedIsRespawnedWhenTheEngineTakesItsController) {
    ASSERT_TRUE(AttachCopyDriveAiHooks());
    // copydrive_ai=0 is what lets Housekeep retire the agent, already in the frame of the
    // engagement.
    UseOptions("copydrive=1\ncopydrive_anim_lead=0\ncopydrive_ai=0\n");
    Engine::Handle<Engine::Entity> copy = Copy(11, {0, 0, 0, 1});
    ASSERT_TRUE(Drive(11, At(0, 0)));
    EXPECT_EQ(LinesWith("[copydrive] 11: AI agent retired"), 1u);
    // Takes engagedTime past the 3 s at which the stats line is due; statsLogged then blocks a
    // second line in the frames that remain.
    DriveFor(11, At(0, 0), 3.1f);
    EXPECT_TRUE(IsAgentStopped(11));
    std::vector<std::string> stats;
    for (const std::string& line : LogLines()) {
        if (line.find("[copydrive] 11: ") != std::string::npos && line.find(" steps on thread ") != std::string::npos) {
            stats.push_back(line);
        }
    }
    ASSERT_EQ(stats.size(), 1u) << "once per engagement, after 3 s";
    EXPECT_NE(stats[0].find(", driver bound, gap "), std::string::npos) << stats[0];
    EXPECT_NE(stats[0].find(", AI stopped"), std::string::npos) << stats[0];

    // Only the first loss, so nothing is given up: the respawn comes from the stopped agent alone.
    Engine::DropController(*Engine::FindMoveComponent(*copy.Get()));
    Drive(11, At(0, 0));
    EXPECT_EQ(System().respawnList, std::vector<uint64_t>{11});
    EXPECT_EQ(LinesWith("[copydrive] 11: the engine took the controller away (1)"), 1u);
}

struct FarCase {
    const char* name;
    float distance;  // m north of the copy
    float after;     // s until it is put at its sample
};

class CopyDriveFarTest : public CopyDriveTest, public testing::WithParamInterface<FarCase> {};

// The engine does not step the copy here, so it stays where it is until it is put at its sample.
TEST_P(CopyDriveFarTest, ACopyFarFromItsSampleIsPutThere) {
    const FarCase& c = GetParam();
    Engine::Handle<Engine::Entity> copy = Copy(12, {0, 0, 0, 1});
    int frames = 0;
    // The cap of 200 frames is about 3.3 s, well over the 1.5 s needed, so the loop ends even if
    // no teleport comes.
    while (records_[12].teleports == 0 && frames < 200) {
        Drive(12, At(0, c.distance), false);
        ++frames;
    }
    // The slack of one and a half frames takes up rounding in the summed steps, which decides
    // whether the 90th or the 91st frame passes 1.5 s.
    EXPECT_NEAR(frames * kDt, c.after, 1.5f * kDt);
    EXPECT_NEAR(copy->WorldPosition().Y, c.distance, 0.2f);
    EXPECT_FLOAT_EQ(records_[12].drive.farTime, 0);
}

// 25 m is over the 20 m limit and acts in the first frame. 4 m is over the 3 m limit only and must
// last longer than 1.5 s, hence the extra frame.
INSTANTIATE_TEST_SUITE_P(Table, CopyDriveFarTest,
                         testing::Values(FarCase{"VeryFar", 25, kDt}, FarCase{"FarForLong", 4, 1.5f + kDt}),
                         [](const testing::TestParamInfo<FarCase>& info) { return std::string(info.param.name); });

TEST_F(CopyDriveTest, AHeldCopyPlaysNoLocomotionUntilTheHoldRunsOut) {
    Engine::Handle<Engine::Entity> copy = Copy(13, {0, 0, 0, 1});
    ASSERT_TRUE(Drive(13, At(0, 0.1f, 0, 1.4f, 1)));
    // 0.3 s is about 18 of the 30 frames below, which leaves the rest to show the walk coming
    // back.
    System().copyActionHold[copy->entityId] = 0.3f;
    SampledState walk = At(0, 0.1f, 0, 1.4f, 1);
    int held = 0;
    for (int i = 0; i < 30; ++i) {
        walk.y += 1.4f * kDt;
        Drive(13, walk);
        // A walking copy reads 203 here, so a 0 marks a held frame.
        held += records_[13].moveGait == 0;
    }
    EXPECT_NEAR(held * kDt, 0.3f, 1.5f * kDt);
    EXPECT_EQ(records_[13].moveGait, 203);
    EXPECT_FALSE(System().copyActionHold.contains(copy->entityId));
}

TEST_F(CopyDriveTest, AStandingCopyTurnsByItsTurnClipAndASideStepHoldsTheStrafePose) {
    UseOptions("copydrive=1\ncopydrive_anim_lead=0\ncopydrive_strafe=1\n");
    // The clip's length sets how long the turn takes, so the 1.2 s of frames below see it through.
    Engine::SetClipLength("idle_to_idle_270", 1.2f);
    Engine::Handle<Engine::Entity> copy = Copy(14, {0, 0, 0, 1});
    // Half a second of standing passes kStandAfter (0.4 s); any sooner, the new yaw would be
    // damped without a turn clip.
    DriveFor(14, At(0, 0), 0.5f);
    SampledState turned = At(0, 0);
    turned.yaw = 90;
    ASSERT_TRUE(Drive(14, turned));
    EXPECT_EQ(BlockOf(copy).action, 4) << "the turn clip";
    DriveFor(14, turned, 1.2f);
    EXPECT_NEAR(records_[14].yaw, 90, 1);
    EXPECT_EQ(BlockOf(copy).action, 0);

    EXPECT_TRUE(Calls("SetRemoteStrafe").empty());
    SampledState side = At(0, 0, 1.0f, 0, 1);  // east, while facing west of north
    side.yaw = 0;
    // A dozen frames yet one script call, since SendStrafe speaks only when the state flips.
    DriveFor(14, side, 0.2f);
    EXPECT_EQ(records_[14].moveGait, 209) << "the other side";
    ASSERT_EQ(Calls("SetRemoteStrafe").size(), 1u);
    // Long enough for strafeLinger to run out, which sends the second call, the one that ends the
    // pose.
    DriveFor(14, At(0, 0), 1.2f);
    EXPECT_EQ(Calls("SetRemoteStrafe").size(), 2u) << "off a second after the side step";
}

TEST_F(CopyDriveTest, ACopyFromALayerTemplateFacesItsSampleAndCarriesItsLayerUntilItCrouches) {
    UseOptions("copydrive=1\ncopydrive_anim_lead=0\nanim_layer=1\n");
    Engine::Handle<Engine::Entity> copy = Copy(15, {0, 0, 0, 1});
    // The template path decides the kind, so it is set before the first frame; this one gives kind
    // 1.
    copy->templatePath = Engine::ResourcePathHash("vantorelrp\\avatar\\look_layer_ma.ent");
    SampledState walk = At(0, 0, 1.4f, 0, 1);  // east, facing north
    for (int i = 0; i < 60; ++i) {
        walk.x += 1.4f * kDt;
        ASSERT_TRUE(Drive(15, walk));
    }
    // While the layer owns the copy, DriveCopy takes the heading from the sample's yaw, so the
    // eastward course shows up in layer.state.dir instead.
    EXPECT_NEAR(records_[15].yaw, 0, 1) << "the layer turns the legs, the body faces the sample";
    EXPECT_EQ(records_[15].layer.templateKind, 1);
    EXPECT_GT(records_[15].layer.state.tier, 0.5f);
    EXPECT_NEAR(records_[15].layer.state.dir, 270, 5) << "travelling to the body's right";
    EXPECT_EQ(LinesWith("[animlayer] 15: layer on, male first person clips, entity 5015"), 1u);
    // Counts over the recorded calls afresh each time, so its results are running totals to be
    // compared with one another.
    auto layerFeatures = [&] {
        std::vector<std::string> calls = Calls("ApplyRemoteFeature");
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.find("vantorelLayer") != std::string::npos; });
    };
    EXPECT_EQ(layerFeatures(), 60) << "one feature a frame";

    // Crouching ends the layer's ownership though the template stays the same; two seconds give it
    // time to fade out before calls are counted.
    walk.crouch = 1;
    DriveFor(15, walk, 2);
    EXPECT_FALSE(records_[15].layer.on);
    long applied = layerFeatures();
    DriveFor(15, walk, 0.5f);
    EXPECT_EQ(layerFeatures(), applied) << "an empty layer is applied once, then no more";

    // Put straight into the shared sync state under the entity id, where AddStrikeAndTraversal
    // finds it even though a crouching copy does not own its layer.
    Sync().layerStrikes[5015] = OneShotClip{3, 0, 0};
    DriveFor(15, walk, 0.5f);
    ASSERT_TRUE(Sync().layerStrikes.contains(5015));
    EXPECT_NEAR(Sync().layerStrikes[5015].time, 0.5f, 2 * kDt);
    EXPECT_NEAR(Sync().layerStrikes[5015].weight, 1, 1e-3f);
    EXPECT_GT(layerFeatures(), applied) << "the strike plays on the layer";
    DriveFor(15, walk, 7);
    EXPECT_FALSE(Sync().layerStrikes.contains(5015)) << "the strike window ended";
}

TEST_F(CopyDriveTest, ACopyOfAnotherTemplateHasNoLayer) {
    // The same options as for a layered copy, so the template alone makes the difference.
    UseOptions("copydrive=1\ncopydrive_anim_lead=0\nanim_layer=1\n");
    Copy(16, {0, 0, 0, 1});
    SampledState walk = At(0, 0, 1.4f, 0, 1);
    DriveFor(16, walk, 0.5f);
    EXPECT_EQ(records_[16].layer.templateKind, 0);
    for (const std::string& call : Calls("ApplyRemoteFeature")) EXPECT_EQ(call.find("vantorelLayer"), std::string::npos);
    EXPECT_EQ(records_[16].layer.state.tier, 0.0f);
}

TEST_F(CopyDriveTest, TheLayersDiagnosticsWriteARowAFrameAndSumUpEveryTwoSeconds) {
    UseOptions("copydrive=1\ncopydrive_anim_lead=0\nanim_layer=1\nanim_layer_diag=1\n");
    // The table folder and the checks are kept outside the fixture, so they are set here and put
    // back at the end of the test.
    SetCopyDriveTableFolder(PluginFolder());
    ForgetAnimLayerChecks();
    Engine::Handle<Engine::Entity> copy = Copy(17, {0, 0, 0, 1});
    copy->templatePath = Engine::ResourcePathHash("vantorelrp\\avatar\\look_layer_wa.ent");
    SampledState walk = At(0, 0, 0, 1.4f, 1);
    // 150 frames are 2.5 s: past the summary at 2 s and short of another at 4 s.
    for (int i = 0; i < 150; ++i) {
        walk.y += 1.4f * kDt;
        Drive(17, walk);
    }
    FlushAnimLayerDiagnostics();
    std::ifstream table(folder_ / "vantorel_animlayer.csv");
    std::string header, row;
    std::getline(table, header);
    EXPECT_EQ(header.substr(0, 30), "clock,id,speed,leg_speed,slip,");
    int rows = 0;
    while (std::getline(table, row)) rows += row.find(",17,") != std::string::npos;
    EXPECT_EQ(rows, 150);
    EXPECT_EQ(LinesWith("[animlayer] 17: body "), 1u) << "one summary after 2 s";
    EXPECT_EQ(LinesWith("[animlayer] 17: layer on, female first person clips, entity 5017"), 1u);
    EXPECT_EQ(Calls("CopyFoot").size(), 300u) << "both feet each frame";
    SetCopyDriveTableFolder("");
    ForgetAnimLayerChecks();
}

TEST_F(CopyDriveTest, AClimbIsPlayedThroughTheExplorationFeatureAndHoldsTheCopysOwnSteps) {
    UseOptions("copydrive=1\ncopydrive_anim_lead=0\ncopy_traversal=1\n");
    Engine::Handle<Engine::Entity> copy = Copy(18, {0, 0, 0, 1});
    DriveFor(18, At(0, 0), 0.2f);
    // Throws away what came before the climb: StartEngagement already applies an exploration
    // feature, which would otherwise satisfy the check further down.
    Engine::TakeAppliedFeatures(*copy.Get());
    TraversalLine climb;
    ASSERT_TRUE(ParseTraversalLine("1|0|0|0|0|0.5|1.2|1.2|0.3|0", climb));
    BeginTraversal(records_[18].traversal, climb, 0, false, false);
    SampledState s = At(0, 0);
    bool sawClimb = false;
    for (int i = 0; i < 120 && !sawClimb; ++i) {
        // Climbs 0.025 m a frame, so the sample reaches its 1.2 m after 48 of the 120 frames at
        // most allowed here.
        s.z = std::min(1.2f, s.z + 1.5f * kDt);
        Drive(18, s);
        sawClimb = records_[18].traversal.active && records_[18].moveGait == 0;
    }
    EXPECT_TRUE(sawClimb) << "style and action are 0 while the climb plays";
    EXPECT_EQ(LinesWith("[traversal] entity 5018: climb, clips climb_110cm_up, rise 1.20 m, way 0.50 m, depth 0.30 m"), 1u);
    std::vector<std::string> features = Calls("ApplyRemoteFeature");
    EXPECT_TRUE(std::any_of(features.begin(), features.end(),
                            [](const std::string& f) { return f.find("exploration|exploration 3,") != std::string::npos; }))
        << testing::PrintToString(features);
    EXPECT_EQ(Engine::TakeAppliedFeatures(*copy.Get()), std::set<std::string>{"exploration"})
        << "the copy's animation controller took it";
    // Now the sample goes forward and covers its 0.5 m in about 30 frames. The cap of 400 keeps a
    // climb that does not end from hanging the test.
    for (int i = 0; i < 400 && records_[18].traversal.active; ++i) {
        s.y = std::min(0.5f, s.y + 1.0f * kDt);
        Drive(18, s);
    }
    EXPECT_FALSE(records_[18].traversal.active);
    EXPECT_FALSE(records_[18].explorationPlaying);
    features = Calls("ApplyRemoteFeature");
    // The last feature written must be the zero one, or the copy would be left in the climb's
    // state.
    EXPECT_NE(features.back().find("exploration 0,0,0"), std::string::npos) << features.back();
}

TEST_F(CopyDriveTest, OnlyAnAnimationControllerTakesAFeatureAndItsNamesAreReadOnce) {
    Engine::Handle<Engine::Entity> copy = Copy(19, {0, 0, 0, 1});
    Engine::Handle<Engine::Entity> bare = Place(20, {0, 0, 0, 1});
    Engine::Handle<Engine::IScriptable> feature(Engine::MakeHandle<Engine::NPCExplorationFeature>());
    struct Case {
        Engine::Entity* entity;
        const char* name;
        bool withFeature;
        bool taken;
    };
    // The rows run in order on the same two entities, so the names they leave add up; the repeated
    // first row must still leave a single one.
    const Case cases[] = {
        {copy.Get(), "exploration", true, true},
        {copy.Get(), "exploration", true, true},  // again: one name
        {copy.Get(), "vantorelLayer", true, true},
        {copy.Get(), "empty", false, false},
        {bare.Get(), "exploration", true, false},  // no animation controller
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Engine::ApplyFeature(*c.entity, Engine::NamePool::Add(c.name), c.withFeature ? feature : Engine::Handle<Engine::IScriptable>()), c.taken)
            << c.name;
    }
    EXPECT_TRUE(Engine::TakeAppliedFeatures(*copy.Get()).empty()) << "the features wait for the animation step";
    // ApplyFeature only queues, so the names can be read after this step and not before.
    Engine::ApplyPendingFeatures();
    EXPECT_EQ(Engine::TakeAppliedFeatures(*copy.Get()), (std::set<std::string>{"exploration", "vantorelLayer"}));
    EXPECT_TRUE(Engine::TakeAppliedFeatures(*copy.Get()).empty()) << "read once";
    EXPECT_TRUE(Engine::TakeAppliedFeatures(*bare.Get()).empty());
}

}  // namespace
}  // namespace Vantorel
