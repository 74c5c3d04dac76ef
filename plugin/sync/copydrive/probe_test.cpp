/*
 * Drives copies through simulated engine frames and reads the written table back to see which
 * blocks the probe kept. The tests move the clock themselves, one frame at a time, so the repeat
 * interval passes in simulated time. The hook and its queue last as long as the process and are
 * shared between tests, which is why set-up drains the queue and notes the row count. The layout
 * test is separate: it rebuilds the engine's feature class field by field and checks both the
 * verdict and the logged line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/type_system.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

constexpr float kDt = 1.0f / 60;

// Each test's table lies in a folder of its own; rows that earlier tests left pending are drained
// before the test starts.
class ProbeTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();
        RemoteWorldTest::SetUp();
        UseOptions("");
        // Comes before the drain below, so that leftover rows land in this test's folder and are
        // counted there.
        SetCopyDriveTableFolder(PluginFolder());
        // Only the first call in the process attaches; later tests get the remembered result.
        ASSERT_TRUE(AttachLocomotionProbeHook());
        WriteLocoCsv(0);  // what earlier tests left
        rowsSeen_ = Rows().size();
    }
    void TearDown() override {
        // The flag belongs to the process-wide probe, which would otherwise go on recording in the
        // tests that follow.
        SetProbeActive(false);
        ReleaseAllCopyDrives();
        SetCopyDriveTableFolder("");
        RemoteWorldTest::TearDown();
    }

    std::vector<std::vector<std::string>> Rows() { return TableRows("vantorel_loco.csv"); }
    // The rows written since SetUp (or the last call).
    std::vector<std::vector<std::string>> NewRows() {
        std::vector<std::vector<std::string>> rows = Rows();
        std::vector<std::vector<std::string>> fresh(rows.begin() + static_cast<long>(rowsSeen_), rows.end());
        rowsSeen_ = rows.size();
        return fresh;
    }

    // A copy under the copy drive.
    Engine::Handle<Engine::Entity> Copy(uint64_t netId) {
        Engine::Handle<Engine::Entity> copy = Place(netId, {0, 0, 0, 1});
        Engine::AddLocomotion(*copy.Get());
        EXPECT_EQ(EngageCopyDrive(netId, copy), kEngaged);
        return copy;
    }
    // Frames at 60 Hz for `seconds`: the copy's state written, then the engine's step.
    static void Frames(uint64_t netId, int32_t action, float seconds) {
        CopyDriveState s;
        s.active = true;
        s.style = 2;
        s.action = action;
        s.speed = 1.4f;
        s.targetY = 5;
        // Rounded because the float quotient can fall just below a whole number; 0.1 s has to give
        // 6 frames, not 5.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
            // Time moves before the write and the step, so the blocks of each frame get a later
            // time than those of the frame before.
            Win::AdvanceSteadyClock(static_cast<int64_t>(kDt * 1e9));
            EXPECT_TRUE(WriteCopyDrive(netId, s));
            Engine::StepMoveControllers(kDt);
        }
    }

    // Counts the header as well, since it indexes straight into what Rows returns.
    size_t rowsSeen_ = 0;
};

TEST_F(ProbeTest, EveryChangedBlockIsRecordedAndARepeatedOneFourTimesASecond) {
    SetProbeActive(true);
    Copy(31);
    Frames(31, 3, 1);
    // Six frames last 100 ms, well inside the repeat interval, so the new action can give one row
    // only.
    Frames(31, 6, 0.1f);
    WriteLocoCsv(12.5);
    std::vector<std::vector<std::string>> rows = NewRows();
    ASSERT_FALSE(Rows().empty());
    EXPECT_EQ(Rows()[0].size(), 17u);
    EXPECT_EQ(Rows()[0][0], "clock") << "the header first";
    // If set-up had nothing to drain, the table opened during this test and its header is among
    // the new rows.
    std::erase_if(rows, [](const std::vector<std::string>& row) { return !row.empty() && row[0] == "clock"; });
    int walking = 0, backing = 0;
    for (const std::vector<std::string>& row : rows) {
        ASSERT_EQ(row.size(), 17u);
        EXPECT_EQ(row[0], "12.50");
        EXPECT_EQ(row[2], "5031") << "the entity the controller keeps";
        EXPECT_EQ(row[4], "VantorelCopyDrive");
        EXPECT_EQ(row[5], "2");
        walking += row[6] == "3";
        backing += row[6] == "6";
    }
    // Fifteen frames make 250 ms, which still counts as a repeat, so the next row comes with the
    // sixteenth: frames 1, 17, 33 and 49 of the 60. The upper bound leaves room for rounding of
    // the tick.
    EXPECT_GE(walking, 4) << "the first block, then one per 250 ms";
    EXPECT_LE(walking, 5);
    EXPECT_EQ(backing, 1) << "the change at once";
}

TEST_F(ProbeTest, AnInactiveProbeRecordsNothing) {
    SetProbeActive(false);
    Copy(32);
    Frames(32, 3, 0.5f);
    WriteLocoCsv(1);
    // With an empty queue the table is not even opened, so no header row turns up either.
    EXPECT_TRUE(NewRows().empty());
}

using FeatureLayoutTest = Testing::RemoteWorldTest;

// Classes like the engine's locomotion feature, with one field moved or missing: the full fill
// needs every field where the engine writes it, and the line names the one that differs.
TEST_F(FeatureLayoutTest, TheFullFillNeedsEveryLocomotionFieldWhereTheEngineWritesIt) {
    const Engine::Class* engine = Engine::TypeSystem::Get().GetClass(Engine::CName("animAnimFeature_Locomotion"));
    ASSERT_NE(engine, nullptr);
    char size[16];
    // The size is taken from the engine's class, so the expected line does not depend on a fixed
    // number.
    std::snprintf(size, sizeof size, "0x%X", static_cast<unsigned>(engine->Size()));
    struct Case {
        const char* moved;  // null: every field as the engine has it
        uint32_t to;        // 0: left out
        bool matches;
        std::string line;
    };
    const Case cases[] = {
        {nullptr, 0, true, std::string("[locomotion] feature layout by RTTI: matches, size ") + size},
        {"speedProgress", 0x6C, false, "[locomotion] feature field speedProgress: RTTI offset 0x6C, the engine writes 0x64"},
        {"action", 0x44, false, "[locomotion] feature field action: RTTI offset 0x44, the engine writes 0x40"},
        {"isOnStairs", 0, false, "[locomotion] feature field isOnStairs: RTTI offset 0x0, the engine writes 0x68"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A separate class of the same name and size leaves the engine's own untouched.
        Engine::Class probe("animAnimFeature_Locomotion", engine->Size());
        for (const Engine::Property& field : engine->Properties()) {
            bool moved = c.moved && field.name == c.moved;
            // Skipping the property stands for a missing field, which the log line reports as
            // offset 0x0.
            if (moved && c.to == 0) continue;
            ASSERT_TRUE(probe.AddProperty(field.type->Name(), field.name, moved ? c.to : field.offset));
        }
        EXPECT_EQ(CheckLocomotionFeatureLayoutOf(&probe), c.matches);
        EXPECT_TRUE(Logged(c.line));
    }
    // A class that RTTI does not know has to fail the check as well, with a line of its own.
    EXPECT_FALSE(CheckLocomotionFeatureLayoutOf(nullptr));
    EXPECT_TRUE(Logged("[locomotion] animAnimFeature_Locomotion is not in RTTI, the full feature fill stays off"));
    EXPECT_TRUE(CheckLocomotionFeatureLayout()) << "the engine's own";
}

}  // namespace
}  // namespace Vantorel
