/*
 * Runs launcher_log against a sandbox folder tree and reads the resulting files back. The fixture
 * names the current log, the rotated log and their folder, but does not create the folder, so each
 * test chooses whether the append can succeed. Its helpers split a file into lines and strip the
 * stamp, which lets tests compare messages without knowing the time. The last test drives the
 * logger from several threads.
 */
#include "launcher/game/launcher_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "launcher/app/folders.h"
#include "launcher/testing/sandbox.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing_support::Sandbox;

class LauncherLogTest : public testing::Test {
protected:
    // Must stay the first member: members are initialised in order of declaration, and the three
    // paths below are built from it.
    Sandbox sandbox;
    fs::path data = sandbox.at("appdata/Vantorel Vovezazid ER");
    fs::path log = data / "launcher.log";
    fs::path old = data / "launcher.log.old";

    // The message after a "YYYY-MM-DDTHH:MM:SS.mmmZ " stamp; none when the line has no stamp.
    static std::optional<std::string> message_of(const std::string& line) {
        // 25 characters, the closing space included. A 'd' stands for a digit and the rest must
        // match exactly.
        constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ ";
        if (line.size() < kShape.size()) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < kShape.size(); ++i) {
            bool digit = line[i] >= '0' && line[i] <= '9';
            if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) {
                return std::nullopt;
            }
        }
        return line.substr(kShape.size());
    }

    static std::vector<std::string> lines_of(const fs::path& file) {
        std::istringstream in(Sandbox::read(file));
        std::vector<std::string> lines;
        // getline drops the newline, and a newline at the very end yields no extra empty line, so
        // the count equals the number of lines logged.
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(LauncherLogTest, AppendsTimeStampedLines) {
    fs::create_directories(data);
    launcher_log("launcher 1.0.74 started");
    launcher_log("second");
    auto lines = lines_of(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(message_of(lines[0]), "launcher 1.0.74 started") << lines[0];
    EXPECT_EQ(message_of(lines[1]), "second") << lines[1];
    EXPECT_FALSE(fs::exists(sandbox.at("tmp/vantorel-launcher.log")));
}

TEST_F(LauncherLogTest, RotatesOnlyPastTwoMebibytes) {
    fs::create_directories(data);
    Sandbox::write(log, std::string(kLauncherLogLimitBytes, 'x'));
    launcher_log("at the limit");
    EXPECT_FALSE(fs::exists(old));
    // The line was added to the full file, so the limit may be passed by one line.
    EXPECT_GT(fs::file_size(log), kLauncherLogLimitBytes);

    // With an older rotation in place, the test also shows that the move overwrites it instead of
    // failing.
    Sandbox::write(old, "an older rotation");
    Sandbox::write(log, std::string(kLauncherLogLimitBytes + 1, 'y'));
    launcher_log("past the limit");
    EXPECT_EQ(fs::file_size(old), kLauncherLogLimitBytes + 1);  // the full log replaced the older one
    auto lines = lines_of(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("Z past the limit"));
}

TEST_F(LauncherLogTest, FallsBackToTheTemporaryLogWithTheFailuresKind) {
    launcher_log("no data folder yet");  // the log never creates the data folder
    EXPECT_FALSE(fs::exists(data));
    auto lines = lines_of(sandbox.at("tmp/vantorel-launcher.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("Z no data folder yet [NotFound]")) << lines[0];

    fs::create_directories(log);  // a folder where the log should be
    launcher_log("blocked");
    lines = lines_of(sandbox.at("tmp/vantorel-launcher.log"));
    // The first fallback line is still there, so the fallback log is appended to and not replaced.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].ends_with("Z blocked [PermissionDenied]")) << lines[1];
}

// Threads that log across the rotation point lose no line and never tear one.
TEST_F(LauncherLogTest, ConcurrentLinesStayWholeAcrossARotation) {
    fs::create_directories(data);
    std::string filler = "filler\n";
    std::string prefill;
    // Stops at 299307 fillers of 7 bytes, 2095149 bytes in all, which is 2003 below the limit. The
    // 1600 lines of 41 to 43 bytes each pass it early on, yet together stay far below 2 MiB, so
    // there is one rotation and no second one that would discard lines.
    while (prefill.size() + filler.size() <= kLauncherLogLimitBytes - 2000) {
        prefill += filler;
    }
    Sandbox::write(log, prefill);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                launcher_log("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::string> seen;
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            expected.insert("thread " + std::to_string(t) + " line " + std::to_string(i));
        }
    }
    // The lines are split between the rotated and the current log, so both are needed for the full
    // set.
    for (const fs::path& file : {old, log}) {
        for (const std::string& line : lines_of(file)) {
            if (line == "filler") {
                continue;
            }
            std::optional<std::string> message = message_of(line);
            // A line torn or mixed with another would lose its stamp here or give a message
            // outside the expected set below.
            ASSERT_TRUE(message) << line;
            EXPECT_TRUE(seen.insert(*message).second) << "twice: " << line;
        }
    }
    // Equal sets mean that no message is lost and none is altered; duplicates were caught at the
    // insert.
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace game
