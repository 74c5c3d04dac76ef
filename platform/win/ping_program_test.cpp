// The ping stand-in, started the way the launcher starts it: by its bare name.
#include <gtest/gtest.h>

#include "platform/win/command_line.h"
#include "platform/win/processes.h"
#include "platform/win/stand_in_program.h"
#include "platform/win/temporary_machine.h"

namespace {

// What one run left behind: its whole standard output and its exit code.
struct PingRun {
    std::string output;
    Win::DWORD code;
};

// Starts ping with its output sent to a pipe and collects the output until the pipe ends. Reading
// comes before waiting because a child that fills the pipe blocks until someone reads, and a wait
// made first could then run out.
PingRun RunPing(const std::vector<std::string>& arguments) {
    std::vector<std::string> line{"ping"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    Win::StartupInfo startup;
    startup.stdoutToPipe = true;
    Win::CreatedProcess created;
    EXPECT_TRUE(Win::CreateProcess(Win::BuildCommandLine(line), Win::CREATE_NO_WINDOW, startup, created));
    std::string output;
    char buffer[4096];
    size_t got = 0;
    while (created.stdoutPipe.Read(buffer, sizeof buffer, got) && got > 0) output.append(buffer, got);
    EXPECT_EQ(created.process.Wait(60000), Win::WAIT_OBJECT_0);
    // The exit code is asked for after the wait, once the process has ended.
    return {output, created.process.ExitCode()};
}

TEST(PingProgramTest, LoopbackAnswersAndEveryOtherHostTimesOut) {
    Win::TemporaryMachine machine;
    struct Case {
        const char* host;
        const char* expected_line;
        Win::DWORD code;
    };
    const Case cases[] = {
        {"127.0.0.1", "Reply from 127.0.0.1: bytes=32 time<1ms TTL=128\r\n", 0},
        {"localhost", "Reply from 127.0.0.1: bytes=32 time<1ms TTL=128\r\n", 0},
        {"192.0.2.7", "Request timed out.\r\n", 1},
        {"game.vantorel.invalid", "Request timed out.\r\n", 1},
    };
    for (const Case& c : cases) {
        PingRun run = RunPing({"-n", "1", "-w", "1500", c.host});
        // Searched for and not compared whole, since the output also holds the heading and the
        // statistics.
        EXPECT_NE(run.output.find(c.expected_line), std::string::npos) << c.host << ": " << run.output;
        EXPECT_EQ(run.code, c.code) << c.host;
    }
    // A name that resolves is shown together with its address in brackets.
    EXPECT_NE(RunPing({"-n", "1", "-w", "1500", "localhost"}).output.find("Pinging localhost [127.0.0.1] with 32"),
              std::string::npos);
}

TEST(PingProgramTest, OtherFormsAreRefused) {
    Win::TemporaryMachine machine;
    // The first four forms each break one condition: too few arguments, an option in the host's
    // place, a count other than 1, and one argument too many.
    const std::vector<std::string> forms[] = {
        {"127.0.0.1"},
        {"-n", "1", "-w", "1500", "-t"},
        {"-n", "4", "-w", "1500", "127.0.0.1"},
        {"-n", "1", "-w", "1500", "127.0.0.1", "extra"},
        {"-n", "1", "-w", "1500", ""},
    };
    for (const auto& form : forms) {
        PingRun run = RunPing(form);
        EXPECT_EQ(run.code, Win::kRefusedCommandFormExitCode) << Win::BuildCommandLine(form);
        // The form is checked before the heading is printed, so a refused run leaves standard
        // output empty.
        EXPECT_EQ(run.output, "");
    }
}

}  // namespace
