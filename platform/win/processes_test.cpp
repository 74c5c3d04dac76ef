/*
 * Runs real children through CreateProcess and checks their output, exit codes, surroundings,
 * termination and place in the process snapshot. Most tests start win_test_child through Start,
 * whose first argument tells the child what to do, and collect the result with ReadAll and Finish.
 * Children that hang write something first, and the test reads it before going on, so that the
 * child is known to be running. The fixture's temporary machine gives each test a root of its own,
 * which also keeps the snapshots of tests running side by side apart.
 */
#include "platform/win/processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/win/command_line.h"
#include "platform/win/process_probe.h"
#include "platform/win/stand_in_program.h"
#include "platform/win/system_programs.h"
#include "platform/win/temporary_machine.h"

namespace {

namespace fs = std::filesystem;

class ProcessesTest : public testing::Test {
protected:
    Win::TemporaryMachine machine;
    const std::string child = Win::ToWindowsPath(fs::path(VANTOREL_BIN_DIR) / "win_test_child");

    // `pipe` overrides the field in `startup`. A failed start is recorded but does not stop the
    // test, so the result may hold an invalid handle.
    Win::CreatedProcess Start(const std::vector<std::string>& arguments, bool pipe = true,
                              Win::StartupInfo startup = {}, Win::DWORD flags = Win::CREATE_NO_WINDOW) {
        std::vector<std::string> line{child};
        line.insert(line.end(), arguments.begin(), arguments.end());
        startup.stdoutToPipe = pipe;
        Win::CreatedProcess created;
        bool started = Win::CreateProcess(Win::BuildCommandLine(line), flags, startup, created);
        EXPECT_TRUE(started) << Win::FormatMessage(Win::GetLastError());
        return created;
    }

    // Reads to the end of the pipe, which comes when the last writer has closed it. Call it before
    // Finish when the output may be long: a child blocked on a full pipe does not end.
    static std::string ReadAll(Win::PipeReader& pipe) {
        std::string out;
        char buffer[8192];
        size_t got = 0;
        while (pipe.Read(buffer, sizeof buffer, got) && got > 0) {
            out.append(buffer, got);
        }
        return out;
    }

    // After a minute without an end the expectation fails, and the code returned is STILL_ACTIVE.
    static Win::DWORD Finish(Win::CreatedProcess& created) {
        EXPECT_EQ(created.process.Wait(60000), Win::WAIT_OBJECT_0);
        return created.process.ExitCode();
    }
};

TEST_F(ProcessesTest, RunsAChildAndReadsItsOutput) {
    Win::CreatedProcess created = Start({"echo", "hello", "two words"});
    EXPECT_EQ(ReadAll(created.stdoutPipe), "hello\ntwo words\n");
    EXPECT_EQ(Finish(created), 0u);
    EXPECT_GT(created.process.Id(), 0u);
}

TEST_F(ProcessesTest, ExitCodesAreThirtyTwoBitsWide) {
    // The last three do not fit the host's 8 bits: 1223 would arrive as 199, 70000 as 112 and
    // 0xC0000005 as 5. They come through whole only by way of the exit channel.
    for (Win::DWORD code : {0u, 2u, 1223u, 70000u, 0xC0000005u}) {
        Win::CreatedProcess created = Start({"exit", std::to_string(code)}, false);
        EXPECT_EQ(Finish(created), code);
    }
    // A host program reports the host's 8-bit status.
    Win::CreatedProcess shell;
    // The quotes keep "exit 3" together as the one argument that -c takes.
    ASSERT_TRUE(Win::CreateProcess("Z:\\bin\\sh -c \"exit 3\"", 0, {}, shell));
    EXPECT_EQ(Finish(shell), 3u);
}

TEST_F(ProcessesTest, AMissingProgramIsNotFound) {
    Win::CreatedProcess created;
    EXPECT_FALSE(Win::CreateProcess("C:\\nowhere\\program.exe", 0, {}, created));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_FILE_NOT_FOUND);
    // A bare name takes the other route, through each search folder, with ".exe" added and then as
    // written.
    EXPECT_FALSE(Win::CreateProcess("no-such-program-anywhere", 0, {}, created));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(created.process.Valid());
}

TEST_F(ProcessesTest, TerminateEndsAChildThatIgnoresSignals) {
    Win::CreatedProcess created = Start({"hang"});
    char buffer[16];
    size_t got = 0;
    // Returns once the child has written something, so the short wait below meets a child that is
    // up and running.
    ASSERT_TRUE(created.stdoutPipe.Read(buffer, sizeof buffer, got));
    EXPECT_EQ(created.process.Wait(50), Win::WAIT_TIMEOUT);
    EXPECT_EQ(created.process.ExitCode(), Win::STILL_ACTIVE);
    EXPECT_TRUE(created.process.Terminate(1));
    EXPECT_EQ(Finish(created), 1u);
    // Finish has seen the end, so there is nothing left to kill and the call is refused.
    EXPECT_FALSE(created.process.Terminate(1));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_ACCESS_DENIED);
}

TEST_F(ProcessesTest, AJobEndsTheChildrenOfItsProcessesToo) {
    Win::CreatedProcess created = Start({"hang-with-grandchild"});
    char buffer[64];
    size_t got = 0;
    ASSERT_TRUE(created.stdoutPipe.Read(buffer, sizeof buffer, got));
    // The child's line gives the id after "started "; stoi stops at the first character that is
    // not a digit.
    int grandchild = std::stoi(std::string(buffer, got).substr(std::string("started ").size()));
    Win::JobObject job;
    job.Assign(created.process);
    // The grandchild is not assigned to the job. It is reached because it belongs to the process
    // group that the child leads.
    job.Terminate(1);
    EXPECT_EQ(Finish(created), 1u);
    // The grandchild is no child of this process, so there is no handle to wait on and its entry
    // is polled instead.
    EXPECT_TRUE(Win::WaitUntilProcessGone(grandchild, std::chrono::seconds(30)));
    // The grandchild held the pipe; with it gone the pipe reaches its end.
    EXPECT_EQ(ReadAll(created.stdoutPipe), "");
}

TEST_F(ProcessesTest, TheChildGetsTheGivenEnvironmentFolderAndMachine) {
    fs::create_directories(machine.Root() / "drive_c" / "Work");
    Win::StartupInfo startup;
    // Written in lower case although the folder is "Work"; the child below reports the name as it
    // is on disk.
    startup.currentDirectory = "c:\\work";
    // A given environment replaces the caller's completely, hence the unset HOME. The machine root
    // is added all the same.
    startup.environment = std::vector<std::string>{"ONLY_THIS=1", "PATH=/usr/bin:/bin"};
    Win::CreatedProcess env = Start({"env", "ONLY_THIS", "HOME", "VANTOREL_MACHINE_ROOT"}, true, startup);
    EXPECT_EQ(ReadAll(env.stdoutPipe), "ONLY_THIS=1\nHOME=<unset>\nVANTOREL_MACHINE_ROOT=" +
                                           machine.Root().string() + "\n");
    Finish(env);
    Win::CreatedProcess cwd = Start({"cwd"}, true, startup);
    EXPECT_EQ(ReadAll(cwd.stdoutPipe), "C:\\Work\n");
    Finish(cwd);

    // The folder is checked before anything is spawned, so no child needs to be cleaned up.
    startup.currentDirectory = "C:\\Missing";
    Win::CreatedProcess refused;
    EXPECT_FALSE(Win::CreateProcess(child + " cwd", 0, startup, refused));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_DIRECTORY);
}

TEST_F(ProcessesTest, StandInsRunUnderTheirWindowsNames) {
    fs::path host = fs::path(VANTOREL_BIN_DIR) / "win_test_child";
    // Registered in the last folder of the search. The bare "probe" gets its ".exe" there, and the
    // other spellings show that case does not matter.
    Win::RegisterSystemProgram("C:\\windows\\System32\\WindowsPowerShell\\v1.0\\probe.exe", host);
    for (const char* program : {"probe", "PROBE.EXE",
                                "c:\\Windows\\system32\\windowspowershell\\v1.0\\Probe.exe"}) {
        Win::CreatedProcess created;
        Win::StartupInfo startup;
        startup.stdoutToPipe = true;
        ASSERT_TRUE(Win::CreateProcess(std::string(program) + " echo found", 0, startup, created))
            << program;
        EXPECT_EQ(ReadAll(created.stdoutPipe), "found\n");
        EXPECT_EQ(Finish(created), 0u);
    }
}

TEST_F(ProcessesTest, AStandInRefusesAFormItDoesNotKnowLoudly) {
    // No output is captured here; the refusal shows in the exit code and in the log under the
    // machine's root.
    Win::CreatedProcess created = Start({"no-such-form", "x y"}, false);
    EXPECT_EQ(Finish(created), Win::kRefusedCommandFormExitCode);
    std::ifstream log(machine.Root() / "stand-in-programs.log");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "win_test_child: unsupported command form: no-such-form \"x y\"");
}

TEST_F(ProcessesTest, ADetachedChildLivesInASessionOfItsOwn) {
    fs::path pidFile = machine.Scratch() / "pid";
    Win::CreatedProcess created = Start({"write-pid", pidFile.string()}, false, {},
                                        Win::DETACHED_PROCESS | Win::CREATE_NEW_PROCESS_GROUP);
    pid_t pid = 0;
    // There is no pipe to wait on, so the file is polled for up to about 30 seconds. A missing or
    // still empty file leaves pid at 0.
    for (int i = 0; i < 3000 && pid == 0; ++i) {
        std::ifstream(pidFile) >> pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(Win::DWORD(pid), created.process.Id());
    // A session's id is the pid of its leader, so equality shows that the child leads the session.
    EXPECT_EQ(getsid(pid), pid);
    EXPECT_NE(getsid(pid), getsid(0));
    created.process.Terminate(0);
    Finish(created);
}

TEST_F(ProcessesTest, TheSnapshotNamesProcessesByTheirProgram) {
    Win::CreatedProcess created = Start({"hang"});
    char buffer[16];
    size_t got = 0;
    // Makes sure that the child's program is running before the snapshot looks for it by name.
    ASSERT_TRUE(created.stdoutPipe.Read(buffer, sizeof buffer, got));
    bool sawChild = false;
    bool sawSelf = false;
    for (const Win::ProcessEntry& entry : Win::ListProcesses()) {
        if (entry.id == created.process.Id()) {
            sawChild = true;
            EXPECT_EQ(entry.exeFile, "win_test_child");
            EXPECT_EQ(entry.exePath, child);
            EXPECT_EQ(entry.parentId, Win::GetCurrentProcessId());
        }
        sawSelf = sawSelf || entry.id == Win::GetCurrentProcessId();
    }
    EXPECT_TRUE(sawChild);
    EXPECT_TRUE(sawSelf);
    created.process.Terminate(1);
    Finish(created);
}

TEST_F(ProcessesTest, TheSnapshotLeavesOutProcessesOfAnotherMachine) {
    Win::CreatedProcess created = Start({"hang"});
    char buffer[16];
    size_t got = 0;
    ASSERT_TRUE(created.stdoutPipe.Read(buffer, sizeof buffer, got));
    // Takes a fresh snapshot at each call, so the same question can be put under different machine
    // roots.
    auto listed = [&created] {
        bool sawChild = false;
        bool sawSelf = false;
        for (const Win::ProcessEntry& entry : Win::ListProcesses()) {
            sawChild = sawChild || entry.id == created.process.Id();
            sawSelf = sawSelf || entry.id == Win::GetCurrentProcessId();
        }
        return std::pair(sawChild, sawSelf);
    };
    EXPECT_EQ(listed(), std::pair(true, true));
    // Changes the root for this process only. The child's environment still names the root it was
    // started with, so the two no longer match.
    Win::SetMachineRoot(machine.Scratch() / "another machine");
    EXPECT_EQ(listed(), std::pair(false, true)) << "the child belongs to the first machine";
    Win::SetMachineRoot(machine.Root());
    // The child is back in the list, so it was missing because of its machine and not because it
    // had ended.
    EXPECT_EQ(listed(), std::pair(true, true));
    created.process.Terminate(1);
    Finish(created);
}

TEST_F(ProcessesTest, ASnapshotOfSomeNamesListsJustThoseOfThisMachine) {
    Win::CreatedProcess created = Start({"hang"});
    char buffer[16];
    size_t got = 0;
    ASSERT_TRUE(created.stdoutPipe.Read(buffer, sizeof buffer, got));
    auto listed = [](std::string_view wantedName) {
        std::vector<Win::DWORD> ids;
        for (const Win::ProcessEntry& entry :
             Win::ListProcesses([wantedName](std::string_view exeFile) { return exeFile == wantedName; })) {
            EXPECT_EQ(entry.exeFile, wantedName);
            ids.push_back(entry.id);
        }
        return ids;
    };
    // Comparing the whole list also catches extra entries: exactly one process of that name may
    // appear.
    const std::vector<Win::DWORD> child{created.process.Id()};
    EXPECT_EQ(listed("win_test_child"), child) << "children of other tests' machines are left out";
    EXPECT_EQ(listed("another_program"), std::vector<Win::DWORD>{});
    Win::SetMachineRoot(machine.Scratch() / "another machine");
    // The name alone is not enough: the filter accepts the child, and the machine check then drops
    // it.
    EXPECT_EQ(listed("win_test_child"), std::vector<Win::DWORD>{}) << "a wanted name of another machine";
    Win::SetMachineRoot(machine.Root());
    created.process.Terminate(1);
    Finish(created);
}

}  // namespace
