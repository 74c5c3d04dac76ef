/*
 * Runs plan_start over a table of arguments, LAUNCHER_MODE values and executable paths, and
 * compares the mode, action and hidden flag of the plan with the expected ones. The rows share no
 * state, so they can be added or reordered freely. The checks are non-fatal: a failing row is
 * reported by its name and the rows after it still run.
 */
#include "launcher/app/start_mode.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// One call of plan_start and its expected plan. launcher_mode keeps an unset variable (nullopt)
// apart from one set to an empty text, because both are inputs of their own.
struct ModeCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> launcher_mode;
    const char* exe;
    const char* mode;
    StartAction action;
    bool hidden;
};

// Without options or LAUNCHER_MODE the file name alone decides: this path ends in the product name
// plus ".exe" and gives "app", while the next one gives "install".
const char* kInstalled = "C:\\Users\\p\\AppData\\Local\\Programs\\Vantorel Vovezazid ER\\Vantorel Vovezazid ER.exe";
const char* kDownloaded = "C:\\Users\\p\\Downloads\\VantorelVovezazidER-Setup-1.0.74.exe";

// Together the rows fix the precedence: --app, then --uninstall, then a non-empty LAUNCHER_MODE,
// then the executable's name. The action is chosen from the resulting mode: --silent with
// LAUNCHER_MODE "repair" gives mode "repair" and SilentSetup, but --silent on the installed copy
// gives "app" and a plain Window.
const ModeCase kModeCases[] = {
    {"installed copy is the launcher", {}, std::nullopt, kInstalled, "app", StartAction::Window, false},
    {"product name in capitals", {}, std::nullopt, "D:\\x\\VANTOREL VOVEZAZID ER.EXE", "app", StartAction::Window, false},
    {"any other name is the wizard", {}, std::nullopt, kDownloaded, "install", StartAction::Window, false},
    {"name without extension", {}, std::nullopt, "D:\\x\\Vantorel Vovezazid ER", "install", StartAction::Window, false},
    {"--app on any name", {"--app"}, std::nullopt, kDownloaded, "app", StartAction::Window, false},
    {"--app wins over --uninstall", {"--uninstall", "--app"}, std::nullopt, kDownloaded, "app", StartAction::Window, false},
    {"--app wins in either order", {"--app", "--uninstall"}, std::nullopt, kDownloaded, "app", StartAction::Window, false},
    {"--uninstall opens the wizard", {"--uninstall"}, std::nullopt, kInstalled, "uninstall", StartAction::Window, false},
    {"--uninstall --silent runs silently", {"--uninstall", "--silent"}, std::nullopt, kInstalled, "uninstall",
     StartAction::SilentSetup, false},
    {"/S is the short silent option", {"/S"}, std::nullopt, kDownloaded, "install", StartAction::SilentSetup, false},
    {"/s in lower case is not recognised", {"/s"}, std::nullopt, kDownloaded, "install", StartAction::Window, false},
    {"options are whole arguments", {"--silent=1", "--app=1"}, std::nullopt, kDownloaded, "install",
     StartAction::Window, false},
    {"--silent in app mode is no setup", {"--silent"}, std::nullopt, kInstalled, "app", StartAction::Window, false},
    {"--selftest in app mode", {"--selftest"}, std::nullopt, kInstalled, "app", StartAction::SelfTest, false},
    {"--selftest on the wizard is ignored", {"--selftest"}, std::nullopt, kDownloaded, "install", StartAction::Window,
     false},
    {"--hidden keeps the window invisible", {"--app", "--hidden"}, std::nullopt, kDownloaded, "app",
     StartAction::Window, true},
    {"--hidden has no effect on the wizard", {"--hidden"}, std::nullopt, kDownloaded, "install", StartAction::Window,
     false},
    {"LAUNCHER_MODE uninstall", {}, "uninstall", kInstalled, "uninstall", StartAction::Window, false},
    {"LAUNCHER_MODE empty is ignored", {}, "", kInstalled, "app", StartAction::Window, false},
    {"LAUNCHER_MODE unknown value passes on", {"--silent"}, "repair", kInstalled, "repair", StartAction::SilentSetup,
     false},
    {"LAUNCHER_MODE app on a setup name", {}, "app", kDownloaded, "app", StartAction::Window, false},
    {"--app beats LAUNCHER_MODE", {"--app"}, "install", kDownloaded, "app", StartAction::Window, false},
    {"--uninstall beats LAUNCHER_MODE", {"--uninstall"}, "install", kInstalled, "uninstall", StartAction::Window,
     false},
};

// The row's name is streamed into each check, since the values alone would not tell which row
// failed.
TEST(StartMode, DecidesModeAndActionByTheTable) {
    for (const ModeCase& c : kModeCases) {
        StartPlan plan = plan_start(c.args, c.launcher_mode, c.exe);
        EXPECT_EQ(plan.mode, c.mode) << c.name;
        EXPECT_EQ(plan.action, c.action) << c.name;
        EXPECT_EQ(plan.hidden, c.hidden) << c.name;
    }
}

}  // namespace
}  // namespace app
