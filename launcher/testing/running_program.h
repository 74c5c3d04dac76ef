#pragma once
// For tests: a program of this machine running under a chosen path (a copy of win_test_child
// that hangs), ended with the object, for code that looks for a process by its name or path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/testing/sandbox.h"
#include "platform/win/command_line.h"
#include "platform/win/processes.h"

namespace testing_support {

class RunningProgram {
public:
    // The program at `relative` under the test root (made when missing).
    RunningProgram(const Sandbox& sandbox, const std::string& relative) {
        const std::filesystem::path copy = sandbox.at(relative);
        std::filesystem::create_directories(copy.parent_path());
        // Once: a program that runs cannot be written over.
        std::filesystem::copy_file(std::filesystem::path(VANTOREL_BIN_DIR) / "win_test_child", copy,
                                   std::filesystem::copy_options::skip_existing);
        Win::StartupInfo startup;
        startup.stdoutToPipe = true;
        const std::vector<std::string> line{sandbox.machine().Windows(copy), "hang"};
        EXPECT_TRUE(Win::CreateProcess(Win::BuildCommandLine(line), Win::CREATE_NO_WINDOW, startup, created_));
        char ready[16];
        std::size_t got = 0;
        EXPECT_TRUE(created_.stdoutPipe.Read(ready, sizeof ready, got));  // it runs once it has spoken
    }
    ~RunningProgram() { end(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void end() {
        if (ended_) {
            return;
        }
        ended_ = true;
        created_.process.Terminate(1);
        created_.process.Wait(Win::INFINITE);
    }

private:
    Win::CreatedProcess created_;
    bool ended_ = false;
};

}  // namespace testing_support
