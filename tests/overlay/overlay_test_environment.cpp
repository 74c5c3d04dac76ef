/*
 * Gives all tests of the program one temporary Windows machine, with a command line, a driven
 * clock and an in-process loader. The environment registers itself during static initialisation,
 * so GoogleTest sets it up before the first test and tears it down after the last. The path
 * helpers and UseOptions go through the shared machine pointer and work only between those two
 * calls.
 */
#include "tests/overlay/overlay_test_environment.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/clock.h"
#include "platform/win/command_line.h"
#include "platform/win/temporary_machine.h"
#include "plugin/core/base/options.h"
#include "plugin/webui/shots/capture.h"
#include "tests/support/in_process_loader.h"

namespace OverlayTesting {
namespace {

Win::TemporaryMachine* machine = nullptr;

class OverlayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        machine = new Win::TemporaryMachine();
        Win::SetCommandLine(
            "\"C:\\game\\game.exe\" --vantorel-token=t --vantorel-shots-dir=\"C:\\my shots\"");
        Win::DriveSteadyClock();
        TestSupport::UseInProcessLoader();
        std::filesystem::create_directories(DriveC() / "plugin");
    }
    void TearDown() override {
        Shots::StopWriter();  // it writes into the machine
        Win::ReleaseSteadyClock();
        delete machine;
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new OverlayEnvironment());

}  // namespace

std::filesystem::path DriveC() { return machine->Root() / "drive_c"; }

std::filesystem::path ShotsHostFolder() { return DriveC() / "my shots"; }

void UseOptions(const std::string& iniText) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // options are loaded.
    std::ofstream(DriveC() / "plugin" / "vantorel.ini") << iniText;
    Vantorel::LoadConfigFrom("C:\\plugin\\");
}

}  // namespace OverlayTesting
