#pragma once
// For tests: a program of this machine running under a chosen name (a copy of win_test_child
// that hangs), ended with the object, for code that looks for a process by its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/testing/play_fixture.h"
#include "platform/win/command_line.h"
#include "platform/win/processes.h"

namespace testing_support {

class RunningProgram {
public:
    RunningProgram(const PlayFixture& play, const std::string& name) {
        const std::filesystem::path copy = play.host("running/" + name);
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(std::filesystem::path(VANTOREL_BIN_DIR) / "win_test_child", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        Win::StartupInfo startup;
        startup.stdoutToPipe = true;
        const std::vector<std::string> line{play.windows("running/" + name), "hang"};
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
