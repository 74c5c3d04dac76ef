#pragma once
// How the launcher's program starts: one executable is the launcher, its setup wizard and its
// uninstaller, and the start mode comes from the options, LAUNCHER_MODE or the program's own
// file name. Options are whole arguments, matched case-sensitively anywhere in the list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::string_view kAppMode = "app";

// What the program does once the mode is known.
enum class StartAction {
    Window,       // the application shell in the mode (after the web runtime check)
    SelfTest,     // the launcher's self-test report, without a window
    SilentSetup,  // the installer's command line, without a window; its code ends the process
};

struct StartPlan {
    std::string mode;
    StartAction action = StartAction::Window;
    bool hidden = false;  // the main window stays invisible after its page loads
};

// "--app" gives "app"; else "--uninstall" gives "uninstall"; else LAUNCHER_MODE when set and not
// empty (any value, passed on as it is); else "app" when the program's file name is
// "Vantorel Vovezazid ER.exe" in any letter case, and "install" for any other name.
std::string decide_mode(const std::vector<std::string>& args, const std::optional<std::string>& launcher_mode,
                        std::string_view exe_path);

// The mode and what follows it: in mode "app", "--selftest" runs the self-test and "--hidden"
// keeps the window invisible; in any other mode "--silent" or "/S" runs the installer silently.
StartPlan plan_start(const std::vector<std::string>& args, const std::optional<std::string>& launcher_mode,
                     std::string_view exe_path);

// The same for this process: its LAUNCHER_MODE and its program path.
StartPlan plan_start(const std::vector<std::string>& args);

bool has_argument(const std::vector<std::string>& args, std::string_view option);

// At an application-mode start, before anything reads the bundle: a bundle that an interrupted
// setup left set aside beside the program goes back in place, and the launcher log says so.
void put_back_set_aside_bundle();

}  // namespace app
