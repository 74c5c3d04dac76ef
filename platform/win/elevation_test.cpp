/*
 * Checks that the file calls honour the protected folders, and that a process in test mode is
 * killed at a chosen file change. The fixture names the protected folders in the environment and
 * the tests then create, move and remove files through the Windows calls. The kill is tried in a
 * forked child, whose end is turned into a number the test can compare.
 */
#include "platform/win/elevation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win/environment.h"
#include "platform/win/file_faults.h"
#include "platform/win/files.h"
#include "platform/win/temporary_machine.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

// Returns the error as a value, so that one line can check both success and refusal.
DWORD CreateAt(const std::string& path) {
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// The variables belong to the whole process, so the destructor removes them lest they leak into
// later tests. Its body runs before machine_ is destroyed.
class MachineRights : public testing::Test {
protected:
    MachineRights() {
        // Made with the host's file functions, which do not ask for rights.
        fs::create_directories(machine_.Root() / "drive_c/Program Files/Old");
        fs::create_directories(machine_.Root() / "drive_c/Users");
        // The second entry has odd case and a trailing backslash, to show that neither matters in
        // matching.
        SetEnvironmentVariable(kProtectedFoldersVariable, "C:\\Program Files;c:\\WINDOWS\\");
    }
    ~MachineRights() override {
        SetEnvironmentVariable(kProtectedFoldersVariable, std::nullopt);
        SetEnvironmentVariable(kElevatedVariable, std::nullopt);
    }

    TemporaryMachine machine_;
};

TEST_F(MachineRights, ProtectedFoldersRefuseChangesToProcessesWithoutRights) {
    EXPECT_FALSE(IsProcessElevated());
    EXPECT_EQ(CreateAt("C:\\Program Files\\x.txt"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateAt("C:\\program files\\Old\\x.txt"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateAt("C:\\Windows\\System32\\x.dll"), ERROR_ACCESS_DENIED);
    // This call returns its error directly, while the move and the removal below return false and
    // set the last error.
    EXPECT_EQ(SHCreateDirectoryEx("C:\\Program Files\\Vantorel"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateAt("C:\\Program Files (x86).txt"), ERROR_SUCCESS);  // a sibling, not below
    EXPECT_EQ(CreateAt("C:\\Users\\a.txt"), ERROR_SUCCESS);
    // The source is in an open folder, so it is the destination that causes the refusal.
    EXPECT_FALSE(MoveFileEx("C:\\Users\\a.txt", "C:\\Program Files\\a.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RemoveDirectory("C:\\Program Files\\Old"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The refusal must also have left the folder in place.
    EXPECT_TRUE(fs::exists(machine_.Root() / "drive_c/Program Files/Old"));
}

TEST_F(MachineRights, ElevatedProcessChangesThemAll) {
    // The protected list stays set; only the elevation changes the outcome.
    SetEnvironmentVariable(kElevatedVariable, "1");
    EXPECT_TRUE(IsProcessElevated());
    EXPECT_EQ(SHCreateDirectoryEx("C:\\Program Files\\Vantorel"), ERROR_SUCCESS);
    EXPECT_EQ(CreateAt("C:\\Program Files\\Vantorel\\x.txt"), ERROR_SUCCESS);
    EXPECT_TRUE(RemoveDirectory("C:\\Program Files\\Old"));
}

// In a child of this test, so that the kill ends only the child.
int ChangesBeforeTheCrash(const char* testRoot, const char* crashAt) {
    pid_t child = fork();
    if (child == 0) {
        // The child has its own copy of the environment, so these settings do not touch the
        // parent. Clearing the list leaves the kill as the one thing meant to stop the files.
        SetEnvironmentVariable(kProtectedFoldersVariable, std::nullopt);
        SetEnvironmentVariable("VANTOREL_TEST_ROOT", testRoot ? std::optional<std::string_view>(testRoot) : std::nullopt);
        SetEnvironmentVariable("VANTOREL_CRASH_AT_FILE_CHANGE", crashAt);
        for (int i = 1; i <= 5; ++i) {
            if (CreateAt("C:\\Users\\" + std::to_string(i) + ".txt") != ERROR_SUCCESS) _exit(2);
        }
        // _exit skips the exit handlers and destructors the child inherited, which would otherwise
        // act on the parent's test state.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Gives 0 for a child killed by SIGKILL, otherwise 100 plus its exit code: 100 when all five
    // files were created, 102 when one failed.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 100 + WEXITSTATUS(status);
}

TEST_F(MachineRights, TestModeProcessDiesRightBeforeTheNamedChange) {
    // The kill comes before the third change, so 2.txt exists and 3.txt does not.
    EXPECT_EQ(ChangesBeforeTheCrash("C:\\test", "3"), 0);
    EXPECT_TRUE(fs::exists(machine_.Root() / "drive_c/Users/2.txt"));
    EXPECT_FALSE(fs::exists(machine_.Root() / "drive_c/Users/3.txt"));
    EXPECT_EQ(ChangesBeforeTheCrash(nullptr, "3"), 100);  // outside test mode it is ignored
    // A value that is no number does not trigger the kill either.
    EXPECT_EQ(ChangesBeforeTheCrash("C:\\test", "x"), 100);
}

}  // namespace
}  // namespace Win
