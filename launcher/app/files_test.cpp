/*
 * Tries reading, listing and replacing on real files in a sandbox. Replacement gets the closest
 * look: besides its plain use and its errors, a helper program rewrites a file and is killed at
 * varying moments. The helper is a process of its own, so that it can be cut off inside a write
 * while the test goes on to inspect the result.
 */
#include "launcher/app/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "launcher/testing/sandbox.h"
#include "platform/win/command_line.h"
#include "platform/win/processes.h"

namespace util {
namespace {

namespace fs = std::filesystem;
using testing_support::Sandbox;

TEST(WriteFileAtomic, ReplacesTheWholeFileAndLeavesNoTemporary) {
    Sandbox sandbox;
    std::string path = sandbox.root_text() + "\\state.json";
    ASSERT_TRUE(write_file_atomic(path, "first, longer content"));
    // Shorter than the first, so a file overwritten in place would still show the old tail.
    ASSERT_TRUE(write_file_atomic(path, "second"));
    EXPECT_EQ(Sandbox::read(sandbox.at("state.json")), "second");
    EXPECT_FALSE(fs::exists(sandbox.at("state.json.tmp")));
}

TEST(WriteFileAtomic, ReportsTheSystemsError) {
    Sandbox sandbox;
    Status missing_folder = write_file_atomic(sandbox.root_text() + "\\no\\such\\file", "x");
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error(), "The system cannot find the path specified. (os error 3)");
    fs::create_directories(sandbox.at("folder"));
    // The temporary file can be written here; the rename is what fails.
    EXPECT_FALSE(write_file_atomic(sandbox.root_text() + "\\folder", "x"));  // a folder is in the way
}

// The writer is killed at random moments while it replaces the file again and again; the file
// must always hold one whole content.
TEST(WriteFileAtomic, AKilledWriterNeverLeavesAPartialFile) {
    Sandbox sandbox;
    constexpr std::size_t kSize = 1 << 20;
    std::string path = sandbox.root_text() + "\\target.bin";
    std::string writer = Win::ToWindowsPath(fs::path(VANTOREL_BIN_DIR) / "launcher_test_writer");
    // A fixed seed repeats the same delays in each run, though not the same point within a write.
    std::mt19937 random(20260101);
    // The target stays from round to round, so the wait for it matters in the first one. A
    // temporary file left by a kill must not block the next writer.
    for (int round = 0; round < 6; ++round) {
        Win::CreatedProcess created;
        std::vector<std::string> line{writer, path, std::to_string(kSize)};
        ASSERT_TRUE(Win::CreateProcess(Win::BuildCommandLine(line), 0, {}, created));
        // Let it get going, then kill it somewhere inside a write.
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The time limit turns a writer that never delivers into a failed check below instead of a
        // hang.
        while (!fs::exists(sandbox.at("target.bin")) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
        ASSERT_TRUE(created.process.Terminate(9)) << "the writer ended by itself";
        // Until the process has ended it could still change the file that is read next.
        ASSERT_EQ(created.process.Wait(60000), Win::WAIT_OBJECT_0);
        std::string content = Sandbox::read(sandbox.at("target.bin"));
        ASSERT_EQ(content.size(), kSize) << "round " << round;
        // A mix of both letters would be a part. Compared inside EXPECT_TRUE, a failure does not
        // print 1 MiB of text.
        EXPECT_TRUE(content == std::string(kSize, 'a') || content == std::string(kSize, 'b'))
            << "round " << round;
    }
}

TEST(ListDir, TellsFilesFromFoldersAndGivesNothingForAMissingFolder) {
    Sandbox sandbox;
    Sandbox::write(sandbox.at("list/file.txt"), "x");
    fs::create_directories(sandbox.at("list/sub"));
    std::map<std::string, std::pair<bool, bool>> seen;
    // The folder was made as "list": names match without regard to case. The exact comparison
    // below also shows that "." and ".." are left out.
    for (const FolderEntry& entry : list_dir(sandbox.root_text() + "\\LIST")) {
        seen[entry.name] = {entry.is_dir, entry.is_file};
    }
    using Kind = std::pair<bool, bool>;
    EXPECT_EQ(seen, (std::map<std::string, Kind>{{"file.txt", {false, true}}, {"sub", {true, false}}}));
    EXPECT_TRUE(list_dir(sandbox.root_text() + "\\missing").empty());
    EXPECT_TRUE(list_dir("").empty());
}

TEST(ReadFile, GivesBytesOrTheSystemsError) {
    Sandbox sandbox;
    // The explicit length keeps the zero byte, where a plain literal would end at "a".
    Sandbox::write(sandbox.at("data.bin"), std::string("a\0b", 3));
    Result<std::string> read = read_file(sandbox.root_text() + "\\data.bin");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), std::string("a\0b", 3));
    Result<std::string> missing = read_file(sandbox.root_text() + "\\none.bin");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "The system cannot find the file specified. (os error 2)");
    EXPECT_TRUE(path_exists(sandbox.root_text() + "\\DATA.BIN"));
    EXPECT_FALSE(path_exists(sandbox.root_text() + "\\none.bin"));
}

}  // namespace
}  // namespace util
