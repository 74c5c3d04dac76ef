/*
 * Checks what the locomotion probe records while a copy is driven by the plug-in's move
 * controller. The fixture attaches the hook, points the table at a folder of its own and notes how
 * many rows are there already. A test engages a copy, writes its state and steps the controllers
 * frame by frame on a simulated clock. The probe's rows reach the file only at WriteLocoCsv, so
 * each test calls that before NewRows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/move_controllers.h"
#include "plugin/sync/copy_drive_diagnostics.h"
#include "plugin/sync/copy_drive_engine.h"
#include "plugin/sync/remote_world_fixture.h"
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
        SetCopyDriveTableFolder(PluginFolder());
        ASSERT_TRUE(AttachLocomotionProbeHook());
        // Pending rows have to be written out before the count below is taken, or they would pass
        // for this test's own.
        WriteLocoCsv(0);  // what earlier tests left
        rowsSeen_ = Rows().size();
    }
    void TearDown() override {
        SetProbeActive(false);
        ReleaseAllCopyDrives();
        SetCopyDriveTableFolder("");
        RemoteWorldTest::TearDown();
    }

    // Reads the whole table as text, and gives no rows when the file does not exist. An empty last
    // cell would be dropped by the split.
    std::vector<std::vector<std::string>> Rows() {
        std::ifstream file(std::filesystem::path(folder_) / "vantorel_loco.csv");
        std::vector<std::vector<std::string>> rows;
        std::string line;
        while (std::getline(file, line)) {
            std::vector<std::string> cells;
            std::stringstream cellStream(line);
            std::string cell;
            while (std::getline(cellStream, cell, ',')) cells.push_back(cell);
            rows.push_back(cells);
        }
        return rows;
    }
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
        // Rounded, since 0.1 s over a float 1/60 may fall just beside 6 and a plain cast could
        // lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
            // The clock moves by hand with the frames, so the probe's 250 ms spacing does not
            // depend on how fast the test runs.
            Win::AdvanceSteadyClock(static_cast<int64_t>(kDt * 1e9));
            EXPECT_TRUE(WriteCopyDrive(netId, s));
            Engine::StepMoveControllers(kDt);
        }
    }

    size_t rowsSeen_ = 0;
};

TEST_F(ProbeTest, EveryChangedBlockIsRecordedAndARepeatedOneFourTimesASecond) {
    SetProbeActive(true);
    Copy(31);
    Frames(31, 3, 1);
    Frames(31, 6, 0.1f);
    WriteLocoCsv(12.5);
    std::vector<std::vector<std::string>> rows = NewRows();
    ASSERT_FALSE(Rows().empty());
    EXPECT_EQ(Rows()[0].size(), 17u);
    EXPECT_EQ(Rows()[0][0], "clock") << "the header first";
    // The header counts as new when the table did not exist at SetUp.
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
    // One second is 60 frames and 250 ms is 15, so blocks are due at about frames 1, 16, 31 and
    // 46; a fifth is tolerated.
    EXPECT_GE(walking, 4) << "the first block, then one per 250 ms";
    EXPECT_LE(walking, 5);
    // The second run lasts 6 frames, about 100 ms, too short for a repeat.
    EXPECT_EQ(backing, 1) << "the change at once";
}

TEST_F(ProbeTest, AnInactiveProbeRecordsNothing) {
    SetProbeActive(false);
    Copy(32);
    Frames(32, 3, 0.5f);
    WriteLocoCsv(1);
    EXPECT_TRUE(NewRows().empty());
}

}  // namespace
}  // namespace Vantorel
