// A child program for the tests of processes on this machine. Each form does one thing that a
// test needs to see from a real process; any other form is refused like a stand-in refuses.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win/environment.h"
#include "platform/win/known_folders.h"
#include "platform/win/processes.h"
#include "platform/win/stand_in_program.h"

namespace {

void SleepForever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

void WriteAll(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = Win::StandInArguments(argc, argv);
    std::string form = args.empty() ? "" : args[0];
    if (form == "echo" && args.size() >= 2) {
        for (size_t i = 1; i < args.size(); ++i) {
            WriteAll(args[i] + "\n");
        }
        Win::ExitProcess(0);
    }
    if (form == "exit" && args.size() == 2) {
        Win::ExitProcess(Win::DWORD(std::stoul(args[1])));
    }
    if (form == "env" && args.size() >= 2) {
        for (size_t i = 1; i < args.size(); ++i) {
            WriteAll(args[i] + "=" + Win::GetEnvironmentVariable(args[i]).value_or("<unset>") + "\n");
        }
        Win::ExitProcess(0);
    }
    if (form == "cwd" && args.size() == 1) {
        WriteAll(Win::GetCurrentDirectory() + "\n");
        Win::ExitProcess(0);
    }
    if (form == "bytes" && args.size() == 2) {
        std::string block(std::stoul(args[1]), 'b');
        WriteAll(block);
        Win::ExitProcess(0);
    }
    // Prints a line, then never ends and ignores the polite signals.
    if (form == "hang" && args.size() == 1) {
        signal(SIGTERM, SIG_IGN);
        signal(SIGINT, SIG_IGN);
        WriteAll("started\n");
        SleepForever();
    }
    // Leaves a grandchild that keeps standard output open, then hangs itself. Prints the
    // grandchild's id.
    if (form == "hang-with-grandchild" && args.size() == 1) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            signal(SIGTERM, SIG_IGN);
            SleepForever();
        }
        WriteAll("started " + std::to_string(grandchild) + "\n");
        SleepForever();
    }
    // Writes one byte to a pid file, then hangs: a detached child that outlives its parent.
    if (form == "write-pid" && args.size() == 2) {
        FILE* file = std::fopen(args[1].c_str(), "w");
        std::fprintf(file, "%d", getpid());
        std::fclose(file);
        SleepForever();
    }
    Win::RefuseCommandForm("win_test_child", args);
}
