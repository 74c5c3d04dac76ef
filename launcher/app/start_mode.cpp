/*
 * Turns the arguments, LAUNCHER_MODE and the program's path into a start plan. decide_mode() picks
 * the mode by a fixed precedence, and plan_start() then reads only the options that belong to that
 * mode. The shorter plan_start() supplies this process's own values, so the longer one depends on
 * nothing but its parameters. Putting back a bundle is a separate step on the program's folder.
 */
#include "launcher/app/start_mode.h"

#include <algorithm>

#include "launcher/app/ascii.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/product.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/staged_install.h"
#include "platform/win/environment.h"

namespace app {

bool has_argument(const std::vector<std::string>& args, std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

std::string decide_mode(const std::vector<std::string>& args, const std::optional<std::string>& launcher_mode,
                        std::string_view exe_path) {
    if (has_argument(args, "--app")) {
        return std::string(kAppMode);
    }
    if (has_argument(args, "--uninstall")) {
        return "uninstall";
    }
    if (launcher_mode && !launcher_mode->empty()) {
        return *launcher_mode;
    }
    // The installed copy carries the product's file name; a downloaded setup has another one.
    std::string product_file = util::ascii_lowercase(std::string(kProductName) + ".exe");
    // Only the file name counts, not its folder: a copy renamed with " (1)" before ".exe" starts
    // as "install".
    bool installed = util::ascii_lowercase(util::file_name(exe_path)) == product_file;
    return installed ? std::string(kAppMode) : "install";
}

StartPlan plan_start(const std::vector<std::string>& args, const std::optional<std::string>& launcher_mode,
                     std::string_view exe_path) {
    // Sets the mode alone; the action stays Window and hidden stays false unless an option below
    // changes them.
    StartPlan plan{decide_mode(args, launcher_mode, exe_path)};
    if (plan.mode == kAppMode) {
        if (has_argument(args, "--selftest")) {
            plan.action = StartAction::SelfTest;
        }
        plan.hidden = has_argument(args, "--hidden");
        // Returns before the setup options are read, so "--app --silent" still opens the window.
        return plan;
    }
    if (has_argument(args, "--silent") || has_argument(args, "/S")) {
        plan.action = StartAction::SilentSetup;
    }
    return plan;
}

StartPlan plan_start(const std::vector<std::string>& args) {
    return plan_start(args, Win::GetEnvironmentVariable("LAUNCHER_MODE"), util::exe_path());
}

void put_back_set_aside_bundle() {
    installer::InstallLayout layout(util::exe_dir());
    // True means that a bundle was moved back, so an ordinary start logs nothing.
    if (installer::put_back_set_aside_bundle(layout)) {
        game::launcher_log("the bundle that an interrupted setup set aside is back in " + layout.bundle);
    }
}

}  // namespace app
