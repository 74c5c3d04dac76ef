/*
 * Starts real processes, a small helper program or the shell, and checks what comes back from
 * them. The run_with_timeout tests look at output, exit code and elapsed time, since that call
 * returns after the child is finished with. spawn_process returns at once, so its tests have the
 * child write a file and poll for it, up to 3000 times with 10 ms between, about 30 s. Processes
 * that would outlive a test are killed by it.
 */
#include "launcher/app/processes.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "launcher/testing/sandbox.h"
#include "platform/win/process_probe.h"

namespace util {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A child that never ends is given this long: enough for a sanitizer build on a loaded machine
// to start it and let it print its first line.
constexpr milliseconds kHangTimeOut(4000);

class LauncherProcessesTest : public testing::Test {
protected:
    testing_support::Sandbox sandbox;
    const std::string child = Win::ToWindowsPath(fs::path(VANTOREL_BIN_DIR) / "win_test_child");
};

TEST_F(LauncherProcessesTest, RunReadsTheWholeOutputAndTheExitCode) {
    auto echoed = run_with_timeout(child, {"echo", "one", "\xD0\xB9 two"}, milliseconds(60000));
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->output, "one\n\xD0\xB9 two\n");
    EXPECT_EQ(echoed->code, 0);
    EXPECT_TRUE(echoed->success);

    // A megabyte is far more than one read of the pipe takes, so the output must be drained while
    // the child runs. Passing no time-out also covers the plain wait without the clock.
    auto large = run_with_timeout(child, {"bytes", "1048576"}, std::nullopt);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->output.size(), 1048576u);

    // A failing exit code is still a result; only a program that cannot start gives none.
    auto failed = run_with_timeout(child, {"exit", "2"}, milliseconds(60000));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, 2);
    EXPECT_FALSE(failed->success);
}

TEST_F(LauncherProcessesTest, OutputIsDecodedWithReplacement) {
    // printf turns \377 into the single byte FF, which is ill-formed UTF-8.
    auto shell = run_with_timeout("Z:\\bin\\sh", {"-c", "printf 'a\\377b'"}, milliseconds(60000));
    ASSERT_TRUE(shell);
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(shell->output, "a\xEF\xBF\xBD" "b");
}

TEST_F(LauncherProcessesTest, AProgramThatCannotStartGivesNoResult) {
    EXPECT_EQ(run_with_timeout("C:\\no\\such.exe", {}, milliseconds(1000)), std::nullopt);
}

TEST_F(LauncherProcessesTest, AHungChildIsKilledAtTheTimeOutWithItsOutputKept) {
    auto start = Clock::now();
    auto hung = run_with_timeout(child, {"hang"}, kHangTimeOut);
    auto waited = Clock::now() - start;
    ASSERT_TRUE(hung);
    EXPECT_EQ(hung->output, "started\n");
    EXPECT_EQ(hung->code, std::nullopt);
    EXPECT_FALSE(hung->success);
    // The call may not return before the 4 s are over; the 20 s on top leave room for a slow
    // machine while still catching a wait that never ends.
    EXPECT_GE(waited, kHangTimeOut);
    EXPECT_LT(waited, kHangTimeOut + std::chrono::seconds(20));
}

TEST_F(LauncherProcessesTest, TheTimeOutEndsTheChildsChildrenToo) {
    auto hung = run_with_timeout(child, {"hang-with-grandchild"}, kHangTimeOut);
    ASSERT_TRUE(hung);
    // This must hold before the number is cut out below, as substr throws when the text is shorter
    // than the prefix.
    ASSERT_TRUE(hung->output.starts_with("started ")) << hung->output;
    EXPECT_EQ(hung->code, std::nullopt);
    // For "started 123\n" the text from position 8 is "123\n", and stoi stops at the line end,
    // giving 123.
    int grandchild = std::stoi(hung->output.substr(std::string("started ").size()));
    EXPECT_TRUE(Win::WaitUntilProcessGone(grandchild, std::chrono::seconds(30)));
}

TEST_F(LauncherProcessesTest, AChildThatLeavesAProcessHoldingItsOutputStillReturns) {
    // The shell ends at once; its background child keeps standard output open for 120 s.
    fs::path pid_file = sandbox.at("sleeper.pid");
    // "$!" is the id of the background sleep. The shell writes it before it exits, so the file is
    // complete once the run returns.
    std::string script = "echo early; sleep 120 & echo $! > '" + pid_file.string() + "'; exit 0";
    auto start = Clock::now();
    // With 600 s the time-out plays no part here: the read is cancelled after the short grace that
    // follows the end of the shell.
    auto result = run_with_timeout("Z:\\bin\\sh", {"-c", script}, milliseconds(600000));
    auto waited = Clock::now() - start;
    pid_t sleeper = 0;
    std::ifstream(pid_file) >> sleeper;
    // An unread id stays 0, and kill with 0 would signal the test's own process group. The kill
    // comes before the assertions so that a failing one leaves no sleeper behind.
    if (sleeper > 0) {
        kill(sleeper, SIGKILL);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->output, "early\n");
    EXPECT_EQ(result->code, 0);
    EXPECT_LT(waited, std::chrono::seconds(100));  // the sleeper would hold it for 120 s
}

TEST_F(LauncherProcessesTest, SpawnStartsADetachedChildAndReturnsItsId) {
    fs::path pid_file = sandbox.at("pid");
    Result<std::uint32_t> pid = spawn_process(child, {"write-pid", pid_file.string()}, std::nullopt, false);
    ASSERT_TRUE(pid) << pid.error();
    pid_t written = 0;
    // While the file is missing or empty the read leaves 0, which keeps the loop going.
    for (int i = 0; i < 3000 && written == 0; ++i) {
        std::ifstream(pid_file) >> written;
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(std::uint32_t(written), pid.value());
    // A process whose session id equals its own id leads a session, so the child is detached from
    // the test's.
    EXPECT_EQ(getsid(written), written);
    kill(written, SIGKILL);
}

TEST_F(LauncherProcessesTest, SpawnRunsInTheGivenFolderOrReportsTheError) {
    fs::create_directories(sandbox.at("work"));
    fs::path pid_file = sandbox.at("work/pid");
    // The child gets the relative name "pid", so the file appears in work only if the folder was
    // applied.
    Result<std::uint32_t> pid =
        spawn_process(child, {"write-pid", "pid"}, sandbox.root_text() + "\\work", false);
    ASSERT_TRUE(pid) << pid.error();
    for (int i = 0; i < 3000 && !fs::exists(pid_file); ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(pid_file));
    kill(pid_t(pid.value()), SIGKILL);

    Result<std::uint32_t> missing = spawn_process("C:\\no\\program.exe", {}, std::nullopt, false);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "The system cannot find the file specified. (os error 2)");
}

// Runs the child as a detached process that prints the named variables into a file.
std::string variables_seen_by_spawned_child(const testing_support::Sandbox& sandbox, bool clean) {
    fs::path out = sandbox.at(clean ? "clean.txt" : "full.txt");
    // The shell redirects the output into a file, because a detached child has no standard output
    // of its own to read.
    std::string script = "'" + (fs::path(VANTOREL_BIN_DIR) / "win_test_child").string() +
                         "' env LAUNCHER_MODE LAUNCHER_UITEST_STEPS portable_executable_dir VANTOREL_KEEP_ME > '" +
                         out.string() + "'";
    Result<std::uint32_t> pid = spawn_process("Z:\\bin\\sh", {"-c", script}, std::nullopt, clean);
    EXPECT_TRUE(pid) << pid.error();
    for (int i = 0; i < 3000; ++i) {
        std::string text = testing_support::Sandbox::read(out);
        // One line is expected for each of the four names; fewer mean the file is still being
        // written. If they never come, the empty text fails the caller's comparison.
        if (std::count(text.begin(), text.end(), '\n') == 4) {
            return text;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return "";
}

TEST_F(LauncherProcessesTest, TheCleanEnvironmentDropsOnlyTheLaunchersControlVariables) {
    setenv("LAUNCHER_MODE", "install", 1);
    setenv("LAUNCHER_UITEST_STEPS", "[]", 1);
    // The lower-case name checks that the prefix is matched without regard to case.
    setenv("portable_executable_dir", "C:\\x", 1);
    setenv("VANTOREL_KEEP_ME", "kept", 1);
    EXPECT_EQ(variables_seen_by_spawned_child(sandbox, true),
              "LAUNCHER_MODE=<unset>\nLAUNCHER_UITEST_STEPS=<unset>\nportable_executable_dir=<unset>\n"
              "VANTOREL_KEEP_ME=kept\n");
    EXPECT_EQ(variables_seen_by_spawned_child(sandbox, false),
              "LAUNCHER_MODE=install\nLAUNCHER_UITEST_STEPS=[]\nportable_executable_dir=C:\\x\n"
              "VANTOREL_KEEP_ME=kept\n");
    // The variables belong to the whole test process and would reach later tests. A failed EXPECT
    // does not leave the test, so these lines still run.
    unsetenv("LAUNCHER_MODE");
    unsetenv("LAUNCHER_UITEST_STEPS");
    unsetenv("portable_executable_dir");
    unsetenv("VANTOREL_KEEP_ME");
}

}  // namespace
}  // namespace util
