/*
 * Runs the copy drive's diagnostics against the in-process engine: the feature watch, the field
 * formatter, the per-second log line and the CSV tables. The tests apply features, push commands
 * and step the move controllers, then read back the summary, the log or the rows. The tables, the
 * watch and the feature records outlive a single test, so the fixture drains them before and
 * after. A table is read only after its folder has been set again, because that closes the open
 * file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/animation_features.h"
#include "platform/engine/animation_worker.h"
#include "platform/engine/class_type.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/type_system.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/gait.h"
#include "plugin/sync/copydrive/locomotion_diagnostics.h"
#include "plugin/sync/copydrive/push.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

constexpr float kDt = 1.0f / 60;
using Rows = std::vector<std::vector<std::string>>;

// The three integers become the summary's "first three numbers" and the phase time its "time".
Engine::Handle<Engine::IScriptable> Exploration(int32_t a, int32_t b, int32_t c, float time) {
    Engine::Handle<Engine::NPCExplorationFeature> f = Engine::MakeHandle<Engine::NPCExplorationFeature>();
    f->explorationType = a;
    f->state = b;
    f->third = c;
    f->phaseTime = time;
    return Engine::Handle<Engine::IScriptable>(f);
}

Engine::Handle<Engine::IScriptable> Locomotion(int32_t action, int32_t style, float playback) {
    Engine::Handle<Engine::LocomotionFeature> f = Engine::MakeHandle<Engine::LocomotionFeature>();
    f->action = action;
    f->style = style;
    f->animationPlaybackTime = playback;
    // One flag is set and areAnimWrappersUnlocked is left alone, so a written row must show a 1
    // and a 0 for the two neighbouring bytes.
    f->isOnStairs = true;
    return Engine::Handle<Engine::IScriptable>(f);
}

// A feature applied during a frame, and the frame's animation step that hands it to the graph.
bool Apply(Engine::Entity& entity, const char* name, const Engine::Handle<Engine::IScriptable>& feature) {
    bool taken = Engine::ApplyFeature(entity, Engine::NamePool::Add(name), feature);
    Engine::ApplyPendingFeatures();
    return taken;
}

// The diagnostic detours attached as at a game start with locomotion_diag, and the tables in
// the test's folder.
class CopyDriveDiagnosticsTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        // The loader comes before the base fixture, so engine functions can already be resolved
        // when the world is built.
        TestSupport::UseInProcessLoader();
        RemoteWorldTest::SetUp();
        UseOptions("");
        SetCopyDriveTableFolder(PluginFolder());
        ASSERT_TRUE(AttachLocomotionDiagHooks());
        // Pending probe rows are flushed into a table first, setting the folder again closes that
        // table, and only then is the file removed. In another order, old rows could turn up in
        // this test's table.
        WriteLocoCsv(0);  // what earlier tests left
        SetCopyDriveTableFolder(PluginFolder());
        std::filesystem::remove(folder_ / "vantorel_loco.csv");
        Engine::AddLocomotion(*player_.Get());
    }
    void TearDown() override {
        // The sources are stopped before the leftovers are drained; otherwise new rows or records
        // could follow the drain and reach the next test.
        WriteLocoDiag(0, {}, 0);  // the diagnostics stop
        WatchFeaturesOf({});
        SetProbeActive(false);
        WriteLocoCsv(0);
        TakeFeatureRecords();
        ReleaseAllCopyDrives();
        SetCopyDriveTableFolder("");
        RemoteWorldTest::TearDown();
    }

    Rows Table(const char* name) { return TableRows(name); }
    // Keeps the rows whose first cell is the kind. A non-empty second text must also equal some
    // later cell in full; a part of a cell does not match.
    static Rows Kind(const Rows& rows, const std::string& kind, const std::string& second = "") {
        Rows kept;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept), [&](const std::vector<std::string>& row) {
            return !row.empty() && row[0] == kind &&
                   (second.empty() || std::find(row.begin() + 1, row.end(), second) != row.end());
        });
        return kept;
    }

    // A copy (or the double) under the copy drive.
    Engine::Handle<Engine::Entity> Copy(uint64_t netId, Engine::Vector4 at = {0, 0, 0, 1}) {
        // The entity is placed under the remainder while the drive is engaged under the full key,
        // so the double's key can go through the same helper; 54 is 54 in both.
        Engine::Handle<Engine::Entity> copy = Place(netId % 1000, at);
        Engine::AddLocomotion(*copy.Get());
        EXPECT_EQ(EngageCopyDrive(netId, copy), kEngaged);
        return copy;
    }
};

// Of the three exploration features the second repeats the first and the third differs, hence x3
// but changed only 1 time. The other entity's features, one under a shared name and one under a
// new name, must leave no trace.
TEST_F(CopyDriveDiagnosticsTest, TheWatchCountsTheFeaturesOfTheWatchedEntityOnly) {
    Engine::Handle<Engine::Entity> watched = Copy(51);
    Engine::Handle<Engine::Entity> other = Copy(52);
    ASSERT_TRUE(WatchFeaturesOf(watched));
    EXPECT_TRUE(Apply(*watched.Get(), "exploration", Exploration(1, 2, 3, 0.5f)));
    EXPECT_TRUE(Apply(*watched.Get(), "exploration", Exploration(1, 2, 3, 0.5f)));
    EXPECT_TRUE(Apply(*watched.Get(), "exploration", Exploration(1, 2, 4, 0.75f)));
    EXPECT_TRUE(Apply(*watched.Get(), "locomotion", Locomotion(3, 2, 0)));
    EXPECT_TRUE(Apply(*other.Get(), "exploration", Exploration(9, 9, 9, 9)));
    EXPECT_TRUE(Apply(*other.Get(), "vantorelLayer", Exploration(9, 9, 9, 9)));
    EXPECT_EQ(SummariseWatchedFeatures(),
              "exploration (animAnimFeature_NPCExploration) x3, first three numbers 1 2 3 -> 1 2 4, changed 1 times, "
              "time 0.75; locomotion (animAnimFeature_Locomotion) x1, first three numbers 3 2 0 -> 3 2 0, changed 0 "
              "times, time 0.00");
    EXPECT_EQ(SummariseWatchedFeatures(), "nothing") << "the summary clears the table";
    EXPECT_EQ(Engine::TakeAppliedFeatures(*watched.Get()), (std::set<std::string>{"exploration", "locomotion"}))
        << "every feature still reaches the engine";

    // An empty handle ends the watch, so a feature applied to the entity watched before is no
    // longer counted.
    EXPECT_FALSE(WatchFeaturesOf({}));
    Apply(*watched.Get(), "exploration", Exploration(1, 2, 3, 0.5f));
    EXPECT_EQ(SummariseWatchedFeatures(), "nothing");
}

// The names run from feature0 to feature64, which is 65 in all. The last finds the table full and
// is dropped both times it is applied, while feature0 is already in the table and still counts its
// second use, going from 0 to 7.
TEST_F(CopyDriveDiagnosticsTest, TheWatchIgnoresThe65thNameButKeepsCountingTheFirst64) {
    Engine::Handle<Engine::Entity> watched = Copy(53);
    ASSERT_TRUE(WatchFeaturesOf(watched));
    for (int i = 0; i < 65; ++i) Apply(*watched.Get(), ("feature" + std::to_string(i)).c_str(), Exploration(i, 0, 0, 0));
    Apply(*watched.Get(), "feature0", Exploration(7, 0, 0, 0));
    Apply(*watched.Get(), "feature64", Exploration(7, 0, 0, 0));
    std::string summary = SummariseWatchedFeatures();
    EXPECT_NE(summary.find("feature0 (animAnimFeature_NPCExploration) x2, first three numbers 0 0 0 -> 7 0 0, changed 1 times"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("feature63 (animAnimFeature_NPCExploration) x1"), std::string::npos);
    EXPECT_EQ(summary.find("feature64"), std::string::npos);
    // Entries are joined by a semicolon, so 63 of them mean 64 entries.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), ';'), 63);
}

// Values as the engine lays them out in a feature, read from the body the detour copied.
TEST_F(CopyDriveDiagnosticsTest, AFeatureFieldIsWrittenByItsTypeWhenItLiesInTheCopiedBody) {
    // The copied body starts at feature offset 64, so a property's bytes lie at its offset less
    // 64: "count" at 80 is read from body byte 16.
    Engine::Class type("testFeature", 256);
    ASSERT_TRUE(type.AddProperty("Float", "rate", 64));
    ASSERT_TRUE(type.AddProperty("Bool", "on", 68));
    ASSERT_TRUE(type.AddProperty("CName", "clip", 72));
    ASSERT_TRUE(type.AddProperty("Int32", "count", 80));
    ASSERT_TRUE(type.AddProperty("Uint8", "small", 84));
    ASSERT_TRUE(type.AddProperty("Uint64", "wide", 88));
    ASSERT_TRUE(type.AddProperty("Int32", "header", 56));     // before the copied body
    // The tail begins at body byte 190 and needs four bytes, up to 194, so a check of its start
    // alone would not be enough.
    ASSERT_TRUE(type.AddProperty("Float", "tail", 64 + 190));  // not wholly inside it
    ASSERT_TRUE(type.AddProperty("Vector4", "place", 96));     // not a simple value
    uint8_t body[FeatureRecord::kBodyBytes] = {};
    float rate = 1.5f;
    uint64_t clip = Engine::NamePool::Add("walk_0").hash;
    int32_t count = -7;
    uint64_t wide = 1ull << 40;
    std::memcpy(body + 0, &rate, 4);
    body[4] = 1;
    std::memcpy(body + 8, &clip, 8);
    std::memcpy(body + 16, &count, 4);
    body[20] = 200;
    std::memcpy(body + 24, &wide, 8);
    const char* expected[] = {"rate=1.5000 ", "on=1 ", "clip=walk_0 ", "count=-7 ", "small=200 ", "wide=1099511627776 ",
                              "", "", ""};
    // The loop pairs texts and properties by index, so the counts must agree before it starts.
    ASSERT_EQ(type.Properties().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(FormatFeatureField(type.Properties()[i], body, 64, sizeof body), expected[i]) << type.Properties()[i].name;
    }
    // The rate needs four bytes and the copy is said to hold three.
    EXPECT_EQ(FormatFeatureField(type.Properties()[0], body, 64, 3), "") << "a shorter copy holds no rate";
}

// One second of the player walking east at 2 m/s beside a driven copy: P rows every 100 ms, F
// rows of the features applied to the player (a changing one at most every 50 ms, an unchanged one
// once a second), and the copy's blocks as B rows instead of rows of the probe's own table.
TEST_F(CopyDriveDiagnosticsTest, TheDiagnosticsWriteThePlayersPathFeaturesAndTheBlocks) {
    UseOptions("locomotion_diag=1\n");
    Copy(54);
    CopyDriveState s;
    s.active = true;
    s.style = 2;
    s.action = 3;
    s.speed = 1.4f;
    s.targetY = 5;
    double clock = 0;
    for (int i = 0; i < 54; ++i) {  // 0.9 s
        // The steady clock and the session time advance by the same frame, so limits measured on
        // either see the same 0.9 s.
        Win::AdvanceSteadyClock(static_cast<int64_t>(kDt * 1e9));
        clock += kDt;
        player_->SetWorldPosition({2 * static_cast<float>(clock), 0, 0, 1});
        // The playback time differs each frame, which makes this the changing feature; the
        // exploration feature below stays the same.
        Apply(*player_.Get(), "locomotion", Locomotion(3, 2, static_cast<float>(clock)));
        Apply(*player_.Get(), "exploration", Exploration(1, 1, 1, 0));
        WriteLocoDiag(clock, player_, 5);
        SetProbeActive(false);  // the probe's own option is off; the diagnostics keep it on
        EXPECT_TRUE(WriteCopyDrive(54, s));
        Engine::StepMoveControllers(kDt);
        WriteLocoCsv(clock);
    }
    WriteLocoDiag(clock, {}, 0);  // the player is gone: the diagnostics stop
    SetCopyDriveTableFolder(PluginFolder());  // closes (and so writes out) the tables

    Rows rows = Table("vantorel_locodiag.csv");
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "# P");
    EXPECT_EQ(rows[1][0], "# B");
    EXPECT_EQ(rows[2][0], "# F");
    Rows path = Kind(rows, "P");
    // Six frames make 100 ms, so 54 frames give about 9 rows; if rounding stretches the spacing to
    // seven frames there are still 8.
    ASSERT_GE(path.size(), 8u);
    EXPECT_LE(path.size(), 10u);
    // Starts at the second row because the time check looks back at the row before.
    for (size_t i = 1; i < path.size(); ++i) {
        ASSERT_EQ(path[i].size(), 9u);
        EXPECT_GE(std::stod(path[i][1]) - std::stod(path[i - 1][1]), 100);
        EXPECT_NEAR(std::stod(path[i][6]), 2.0, 0.05) << "speed";
        EXPECT_EQ(path[i][7], "-90.0") << "heading east while facing north";
        EXPECT_EQ(path[i][8], "5");
        EXPECT_EQ(path[i][3], "0.000");
    }
    Rows changing = Kind(rows, "F", "locomotion");
    // At 50 ms a row falls on every third frame, 18 in 0.9 s; a spacing of four frames still gives
    // about 14.
    EXPECT_GE(changing.size(), 10u);
    EXPECT_LE(changing.size(), 19u) << "at most 20 a second";
    ASSERT_FALSE(changing.empty());
    std::string fields = changing[0][4];
    EXPECT_EQ(changing[0][3], "animAnimFeature_Locomotion");
    // The fields follow the order of the class's properties, and a match at position 0 means the
    // text begins with them.
    EXPECT_EQ(fields.rfind("action=3 style=2 pathCurvature=0.0000 ", 0), 0u) << fields;
    EXPECT_NE(fields.find(" isOnStairs=1 areAnimWrappersUnlocked=0 "), std::string::npos) << fields;
    // The whole run is shorter than a second, so the unchanged feature gets its first row and no
    // repeat.
    EXPECT_EQ(Kind(rows, "F", "exploration").size(), 1u) << "unchanged: once a second";

    Rows blocks = Kind(rows, "B");
    ASSERT_FALSE(blocks.empty());
    for (const std::vector<std::string>& b : blocks) {
        ASSERT_EQ(b.size(), 21u);
        EXPECT_EQ(b[3], "copy");
        EXPECT_EQ(b[4], "VantorelCopyDrive");
        // The action written in the drive state comes back out of the block that the animation
        // step sent.
        EXPECT_EQ(b[6], "3");
        EXPECT_EQ(b[17], "0") << "the plug-in's own controller gives no place";
    }
    EXPECT_TRUE(Table("vantorel_loco.csv").empty()) << "the probe's rows went to the diagnostics";

    SetProbeActive(true);  // diagnostics off: the probe writes its own table again
    // The new action makes the next block differ from the last one, so the single step below has a
    // row to write.
    s.action = 6;
    EXPECT_TRUE(WriteCopyDrive(54, s));
    Engine::StepMoveControllers(kDt);
    WriteLocoCsv(clock);
    SetCopyDriveTableFolder(PluginFolder());
    EXPECT_EQ(Table("vantorel_loco.csv").size(), 2u) << "the header and the changed block";
}

// Both conditions are needed for a record: a player being diagnosed, and a feature applied to that
// very entity. The first half has no player, the second tries another entity and then the player.
TEST_F(CopyDriveDiagnosticsTest, WithoutADiagnosedPlayerNoFeatureIsRecorded) {
    Engine::Handle<Engine::Entity> copy = Copy(55);
    WriteLocoDiag(1, {}, 0);
    Apply(*player_.Get(), "stance", Locomotion(3, 2, 0));
    Apply(*copy.Get(), "stance", Locomotion(3, 2, 0));
    EXPECT_TRUE(TakeFeatureRecords().empty());
    WriteLocoDiag(1, player_, 0);
    Apply(*copy.Get(), "stance", Locomotion(3, 2, 0));
    EXPECT_TRUE(TakeFeatureRecords().empty()) << "another entity's feature";
    Apply(*player_.Get(), "stance", Locomotion(3, 2, 0));
    EXPECT_EQ(TakeFeatureRecords().size(), 1u);
}

TEST_F(CopyDriveDiagnosticsTest, ATableOfALaterGameSessionAppendsUnderANewHeader) {
    for (int session = 0; session < 2; ++session) {
        // The first call opens the table and writes one path row; the empty player then stops the
        // diagnostics, and setting the folder closes the file so that the next pass has to open it
        // again.
        WriteLocoDiag(session, player_, 0);
        WriteLocoDiag(session, {}, 0);
        SetCopyDriveTableFolder(PluginFolder());
    }
    Rows rows = Table("vantorel_locodiag.csv");
    // Each session gives three header lines and one P row, so the second header starts at row 4.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0][0], "# P");
    EXPECT_EQ(rows[3][0], "P");
    EXPECT_EQ(rows[4][0], "# P");
    EXPECT_EQ(rows[7][0], "P");
}

// The double is always watched: once a second its line counts the changes of the commands pushed.
TEST_F(CopyDriveDiagnosticsTest, ThePerSecondLineCountsTheChangesOfTheSecond) {
    UseOptions("copydrive_diag=1\n");
    Copy(kDoubleKey);
    std::string clip(CopyClipName(3, 3));
    // The length is set for the clip of style 3 and action 3, which is what is being pushed by the
    // time the line is logged.
    Engine::SetClipLength(clip, 1.25f);
    CopyDriveCommand c;
    c.y = 5;
    c.action = 3;
    // 66 frames are 1.1 s, enough for one per-second line but not two. The style switches at frame
    // 30, so that line has both styles and both speeds: one style change, 1.40 to 3.00.
    for (int i = 0; i < 66; ++i) {
        Win::AdvanceSteadyClock(static_cast<int64_t>(kDt * 1e9));
        c.style = i < 30 ? 2 : 3;
        c.speed = i < 30 ? 1.4f : 3;
        PushCopyDrive(kDoubleKey, c);
    }
    // The clip time stays at 0.00 because this test only pushes and never steps the controller.
    EXPECT_TRUE(Logged("[locodiag] double: style 3 action 3 clip " + clip +
                       " 0.00/1.25 s, per second: style changes 1, action changes 0, time resets 0, speed 1.40..3.00"));
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("[locodiag]", 0) == 0; }), 1);
}

// Two copies pushed at 60 Hz and stepped at 120 Hz: the first one pushed is watched for the
// process, even after it leaves, unless an option names another.
TEST_F(CopyDriveDiagnosticsTest, TheJitterTableSetsTheWatchedCopysStepsBesideItsTargets) {
    UseOptions("copydrive_diag_jitter=1\n");
    Copy(61, {0, 0, 0, 1});
    Copy(62, {10, 0, 0, 1});
    auto push = [](uint64_t netId, float x, float y) {
        CopyDriveCommand c;
        c.x = x;
        c.y = y;
        c.style = 2;
        c.action = 3;
        c.speed = 1.5f;
        c.sampleTime = 4.25;
        c.delay = 0.125;
        PushCopyDrive(netId, c);
    };
    for (int i = 0; i < 30; ++i) {
        // The target moves 0.025 m per push, which at 60 pushes a second is the 1.5 m/s given as
        // the speed.
        float y = 0.025f * static_cast<float>(i + 1);
        push(61, 0, y);
        push(62, 10, y);
        Engine::StepMoveControllers(kDt / 2);
        Engine::StepMoveControllers(kDt / 2);
    }
    ReleaseCopyDrive(61);
    // The watched copy has been released by now, and these pushes of the other one must add no
    // frame rows.
    for (int i = 0; i < 5; ++i) push(62, 10, 1);
    SetCopyDriveTableFolder(PluginFolder());
    Rows rows = Table("vantorel_jitter.csv");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].size(), 24u);
    EXPECT_EQ(rows[0][0], "row");
    Rows frames = Kind(rows, "F"), steps = Kind(rows, "S");
    ASSERT_EQ(frames.size(), 30u) << "the first copy's pushes only";
    // A push writes out the steps made since the push before it. The two steps after the 30th push
    // have no later push to collect them, so 29 times 2 remain.
    EXPECT_EQ(steps.size(), 58u) << "two steps after each push but the last";
    for (const std::vector<std::string>& f : frames) {
        ASSERT_EQ(f.size(), 24u);
        EXPECT_EQ(f[1], "copy");
        EXPECT_EQ(f[3], "0.0000") << "its target, not the other copy's";
        EXPECT_LT(std::stod(f[9]), 0.05) << "gap";
        EXPECT_EQ(f[16], "4.2500");
        EXPECT_EQ(f[17], "0.1250");
        EXPECT_EQ(f[18], "1.500");
    }
    // The eleventh row is well past the start, so the distance covered per push has settled at the
    // 0.025 m the target moves.
    EXPECT_NEAR(std::stod(frames[10][8]), 0.025, 1e-4) << "along the target";
    EXPECT_NEAR(std::stod(frames[10][7]), 0.025, 2e-3) << "along the body";
    for (const std::vector<std::string>& step : steps) {
        ASSERT_EQ(step.size(), 24u);
        EXPECT_EQ(step[3], "0.0000");
        EXPECT_EQ(step[22], "0.0000") << "the target as written";
        EXPECT_NEAR(std::stof(step[21]), kDt / 2, 1e-4);
        // The entity's y before the step plus the step's y must give the target's y.
        EXPECT_NEAR(std::stof(step[6]) + std::stof(step[20]), std::stof(step[4]), 1e-3) << "each step reaches the target";
    }

    // Naming the second copy moves the watch to it, although the first one was being watched.
    UseOptions("copydrive_diag_jitter=1\ncopydrive_diag_copy=62\n");
    CopyDriveState state;
    state.active = true;
    state.targetX = 10;
    // 300 steps overrun the ring of 256 entries. These writes do not go through a push, so nothing
    // empties the ring until the push after the loop.
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(WriteCopyDrive(62, state));
        Engine::StepMoveControllers(kDt / 10);
    }
    push(62, 10, 1);
    SetCopyDriveTableFolder(PluginFolder());
    rows = Table("vantorel_jitter.csv");
    frames = Kind(rows, "F");
    // The single push after the loop adds one frame row to the 30 already in the file.
    ASSERT_EQ(frames.size(), 31u);
    EXPECT_EQ(frames.back()[3], "10.0000") << "the copy the option names";
    // The reader hands out at most one entry fewer than the ring holds, so 255 of the 300 steps
    // join the earlier 58.
    EXPECT_EQ(Kind(rows, "S").size(), 58u + 255u) << "the last 255 of the steps since its last push";
}

}  // namespace
}  // namespace Vantorel
