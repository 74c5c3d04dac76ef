/*
 * Checks the temporary folder, the desktop folder and the rules for absolute paths. The
 * environment and the current folder belong to the whole process, so tests that change them put
 * them back for those that follow. Where folders on disk matter, a TemporaryMachine supplies a
 * root whose drive_c is drive C:.
 */
#include "platform/win/known_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/win/environment.h"
#include "platform/win/scoped_host_variable.h"
#include "platform/win/temporary_machine.h"

namespace {

namespace fs = std::filesystem;

TEST(KnownFolders, TempPathEndsInOneBackslash) {
    const char* old = std::getenv("TMP");
    // Changing the variable can invalidate the pointer from getenv, so the value is copied first;
    // later `old` tells only whether TMP was set.
    std::string kept = old ? old : "";
    // This value ends in two backslashes and has to come back unchanged; the next one has none and
    // gains one.
    setenv("TMP", "C:\\Temp\\\\", 1);
    EXPECT_EQ(Win::GetTempPath(), "C:\\Temp\\\\");
    setenv("TMP", "C:\\Temp", 1);
    EXPECT_EQ(Win::GetTempPath(), "C:\\Temp\\");
    old ? setenv("TMP", kept.c_str(), 1) : unsetenv("TMP");
}

// Windows always has the session's temporary folder; one that TMP names elsewhere is left as the
// user left it, as on Windows.
TEST(KnownFolders, TheSessionsTemporaryFolderIsThere) {
    Win::TemporaryMachine machine;
    // With these four taken out of the host's environment, the path expected below has to come
    // from the machine's own values.
    Win::Testing::ScopedHostVariable tmp("TMP", std::nullopt);
    Win::Testing::ScopedHostVariable temp("TEMP", std::nullopt);
    Win::Testing::ScopedHostVariable local("LOCALAPPDATA", std::nullopt);
    Win::Testing::ScopedHostVariable profile("USERPROFILE", std::nullopt);
    const std::string folder = Win::GetTempPath();
    EXPECT_EQ(folder, "C:\\users\\" + Win::GetUserName() + "\\AppData\\Local\\Temp\\");
    EXPECT_TRUE(fs::is_directory(machine.Root() / "drive_c/users" / Win::GetUserName() / "AppData/Local/Temp"));

    tmp.Set("C:\\Elsewhere");
    EXPECT_EQ(Win::GetTempPath(), "C:\\Elsewhere\\");
    // Only the session's own folder is created on demand; naming another in TMP must not make it.
    EXPECT_FALSE(fs::exists(machine.Root() / "drive_c/Elsewhere"));
}

TEST(KnownFolders, DesktopLiesInTheProfile) {
    EXPECT_EQ(Win::SHGetKnownFolderPath(Win::KnownFolder::Desktop),
              "C:\\users\\" + Win::GetUserName() + "\\Desktop");
}

TEST(KnownFolders, FullPathsResolveAgainstTheCurrentFolder) {
    Win::TemporaryMachine machine;
    fs::path work = machine.Root() / "drive_c" / "Work" / "Here";
    fs::create_directories(work);
    // Kept for the restore at the end, which is reached even after a failed check because EXPECT
    // does not leave the test.
    fs::path before = fs::current_path();
    fs::current_path(work);
    EXPECT_EQ(Win::GetCurrentDirectory(), "C:\\Work\\Here");
    // The current folder is two levels deep, so three ".." try to climb past the root and must
    // stop there. "c:rel" continues from the current folder, while "D:rel" starts at the root of
    // its drive.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"file.txt", "C:\\Work\\Here\\file.txt"},
        {"..\\..\\..\\x", "C:\\x"},
        {".\\a\\.\\b\\..", "C:\\Work\\Here\\a"},
        {"\\Root\\x", "C:\\Root\\x"},
        {"c:rel", "c:\\Work\\Here\\rel"},
        {"D:rel", "D:\\rel"},
        {"D:\\a\\..\\b", "D:\\b"},
        {"E:/mixed/seps", "E:\\mixed\\seps"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win::GetFullPathName(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(Win::GetFullPathName(""), std::nullopt);
    fs::current_path(before);
}

}  // namespace
