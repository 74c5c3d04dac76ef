/*
 * Runs the file changes on real files in a sandbox that each test gets anew. The same place is
 * named in two ways: win() gives the Windows text that the code under test takes, host() the path
 * with which std::filesystem prepares and inspects it. Two tests make a chosen operation fail
 * through Win::SetFileChangeHook. The hook is state outside the fixture, so they clear it as soon
 * as the call under test returns.
 */
#include "launcher/app/file_changes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/app/files.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/file_faults.h"

namespace util {
namespace {

namespace fs = std::filesystem;
using testing_support::Sandbox;

class FileChangesTest : public testing::Test {
protected:
    Sandbox sandbox;
    std::string win(const std::string& relative) const { return sandbox.root_text() + "\\" + relative; }
    fs::path host(const std::string& relative) const { return sandbox.at(relative); }
};

TEST_F(FileChangesTest, RemovePathTakesFilesFoldersAndReadOnlyFilesAndCountsMissingAsRemoved) {
    Sandbox::write(host("tree/a/b/deep.txt"), "x");
    Sandbox::write(host("tree/locked.dll"), "y");
    Sandbox::write(host("single.txt"), "z");
    // One read-only file sits inside a folder and one stands alone, which covers the attribute
    // both in the recursion and at the top.
    ASSERT_TRUE(Win::SetFileAttributes(win("tree\\locked.dll"), Win::FILE_ATTRIBUTE_READONLY));
    Sandbox::write(host("alone.dll"), "r");
    ASSERT_TRUE(Win::SetFileAttributes(win("alone.dll"), Win::FILE_ATTRIBUTE_READONLY));

    // The last two differ in the system's error: a missing name gives ERROR_FILE_NOT_FOUND, a
    // missing parent ERROR_PATH_NOT_FOUND, and both count as removed.
    for (const char* path : {"tree", "single.txt", "alone.dll", "missing", "missing\\deeper"}) {
        EXPECT_TRUE(remove_path(win(path))) << path;
        EXPECT_FALSE(fs::exists(host(path))) << path;
    }
}

TEST_F(FileChangesTest, RemovePathDeletesLinksAsLinksAndKeepsWhatTheyPointAt) {
    Sandbox::write(host("outside/precious.txt"), "keep me");
    Sandbox::write(host("tree/own.txt"), "x");
    fs::create_directory_symlink(host("outside"), host("tree/folder_link"));
    fs::create_symlink(host("outside/precious.txt"), host("tree/file_link"));
    fs::create_directory_symlink(host("outside"), host("top_link"));

    EXPECT_TRUE(remove_path(win("tree")));
    EXPECT_TRUE(remove_path(win("top_link")));
    EXPECT_FALSE(fs::exists(host("tree")));
    // Asks about the link itself, where exists() would follow it.
    EXPECT_FALSE(fs::is_symlink(host("top_link")));
    EXPECT_EQ(Sandbox::read(host("outside/precious.txt")), "keep me");
}

TEST_F(FileChangesTest, RemovePathReportsWhatStopsIt) {
    Sandbox::write(host("tree/a.txt"), "x");
    Win::SetFileChangeHook([](Win::FileChange change, std::string_view) {
        // A sharing violation is not a refused access, so the second try after clearing the
        // attribute is not made.
        return change == Win::FileChange::DeleteFile ? Win::ERROR_SHARING_VIOLATION : Win::ERROR_SUCCESS;
    });
    Status removed = remove_path(win("tree"));
    // Done before the ASSERT, which leaves the test on failure and would hand the hook on to the
    // next one.
    Win::SetFileChangeHook(nullptr);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(),
              "The process cannot access the file because it is being used by another process. (os error 32)");
    EXPECT_TRUE(fs::exists(host("tree/a.txt")));
}

TEST_F(FileChangesTest, RenameNeverReplacesAndRemoveEmptyFolderKeepsContent) {
    Sandbox::write(host("a.txt"), "a");
    Sandbox::write(host("b.txt"), "b");
    Sandbox::write(host("full/x"), "x");
    EXPECT_FALSE(rename_path(win("a.txt"), win("b.txt")));
    EXPECT_EQ(Sandbox::read(host("b.txt")), "b");
    EXPECT_TRUE(rename_path(win("a.txt"), win("c.txt")));
    EXPECT_EQ(Sandbox::read(host("c.txt")), "a");
    Status refused = remove_empty_folder(win("full"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The directory is not empty. (os error 145)");
    fs::create_directories(host("empty"));
    EXPECT_TRUE(remove_empty_folder(win("empty")));
    EXPECT_FALSE(fs::exists(host("empty")));
}

TEST_F(FileChangesTest, CopyReplacesTheTargetWholeAndLeavesNoTemporary) {
    // 3,145,745 bytes: three full blocks of 1 MiB and a last one of 17, so a short final write is
    // covered.
    std::string big(3 * 1024 * 1024 + 17, 'q');
    big[12345] = 'w';
    Sandbox::write(host("source.bin"), big);
    Sandbox::write(host("target.bin"), "old");
    ASSERT_TRUE(copy_file_replacing(win("source.bin"), win("target.bin"), win("target.bin.part")));
    EXPECT_EQ(Sandbox::read(host("target.bin")), big);
    EXPECT_FALSE(fs::exists(host("target.bin.part")));
}

// A copy that stops after its first block leaves the target as it was.
TEST_F(FileChangesTest, AnInterruptedCopyNeverLeavesAPartAtTheTarget) {
    Sandbox::write(host("source.bin"), std::string(2 * 1024 * 1024 + 1, 's'));
    Sandbox::write(host("target.bin"), "old");
    int writes = 0;
    Win::SetFileChangeHook([&](Win::FileChange change, std::string_view) {
        // The order around && keeps other changes out of the count. The first write passes, as 1 >
        // 1 is false, and the second gets the disk-full error.
        bool stop = change == Win::FileChange::WriteFile && ++writes > 1;
        return stop ? Win::ERROR_DISK_FULL : Win::ERROR_SUCCESS;
    });
    Status copied = copy_file_replacing(win("source.bin"), win("target.bin"), win("target.bin.part"));
    Win::SetFileChangeHook(nullptr);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error(), "There is not enough space on the disk. (os error 112)");
    EXPECT_EQ(Sandbox::read(host("target.bin")), "old");
    EXPECT_EQ(fs::file_size(host("target.bin.part")), 1024u * 1024u);
}

TEST_F(FileChangesTest, FileTimesAreSetOnFilesAndFolders) {
    Sandbox::write(host("saves/one/sav.dat"), "x");
    // Both halves together are 132223104000000000 steps of 100 ns since 1601, or 13222310400 s;
    // less the 11644473600 s up to 1970, that is the 1577836800 expected below.
    const Win::FILETIME year2020{0x69050000, 0x01D5C036};
    for (const char* path : {"saves/one/sav.dat", "saves/one"}) {
        ASSERT_TRUE(set_file_times(win(path), year2020)) << path;
        auto written = fs::last_write_time(host(path));
        // file_clock has an epoch of its own, so to_sys is needed to reach Unix time.
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(written).time_since_epoch());
        EXPECT_EQ(seconds.count(), 1577836800) << path;
    }
    EXPECT_FALSE(set_file_times(win("missing"), year2020));
}

}  // namespace
}  // namespace util
