/*
 * Turns the setup's arguments into an install or uninstall without a window and maps the outcome
 * to an exit code. Both routes get back either a result or an InstallError, and both hand errors
 * to one shared function, which may run the setup again with administrator rights and pass on that
 * run's code. After an install that stays failed, the launcher that was already there may be
 * started again.
 */
#include "launcher/game/setup_command_line.h"

#include <algorithm>

#include "launcher/app/files.h"
#include "launcher/app/json.h"
#include "launcher/app/processes.h"
#include "launcher/game/admin_rights.h"
#include "launcher/game/install_folder.h"
#include "launcher/game/install_launcher.h"
#include "launcher/game/installer_log.h"
#include "launcher/game/staged_install.h"
#include "launcher/game/uninstall.h"
#include "platform/win/clock.h"

namespace installer {
namespace {

constexpr std::uint32_t kFailed = 1;
constexpr std::uint32_t kNeedsAdminButMayNotElevate = 5;
constexpr std::uint32_t kScriptStartPauseMs = 800;

bool has(const std::vector<std::string>& args, std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

std::string dir_option(const std::vector<std::string>& args) {
    for (const std::string& argument : args) {
        if (!argument.starts_with("--dir=")) continue;
        // 6 is the length of "--dir=", so --dir="D:\Games" leaves "D:\Games" with its quotes, and
        // the loops below strip them to D:\Games.
        std::string_view value = std::string_view(argument).substr(6);
        while (!value.empty() && value.front() == '"') value.remove_prefix(1);
        while (!value.empty() && value.back() == '"') value.remove_suffix(1);
        if (!value.empty()) return std::string(value);
        // The first --dir= decides: when its value is empty, a later one is not looked at and the
        // existing installation's folder is used.
        break;
    }
    return current_install_dir();
}

std::uint32_t after_failure(const InstallError& error, const std::vector<std::string>& args) {
    log("error " + std::string(error.need_admin ? "NEED_ADMIN" : "") + " " + error.message);
    if (!error.need_admin) return kFailed;
    // This ends the chain of elevations: the run started below carries --elevated, so if it lacks
    // rights too it returns 5 here instead of prompting again.
    if (has(args, "--no-elevate") || has(args, "--elevated")) return kNeedsAdminButMayNotElevate;
    std::vector<std::string> elevated = args_without_silent(args);
    elevated.push_back("--silent");
    elevated.push_back("--elevated");
    std::uint32_t code = run_elevated(elevated);
    log("elevated exit " + std::to_string(code));
    return code;
}

std::uint32_t uninstall(const std::vector<std::string>& args) {
    UninstallOutcome outcome = uninstall_launcher(nullptr);
    if (const InstallError* error = std::get_if<InstallError>(&outcome)) return after_failure(*error, args);
    const Uninstalled& done = std::get<Uninstalled>(outcome);
    log("uninstall " + done.dir);
    start_self_delete(done.cmd);
    // The pause comes between starting the script and the return that lets this process end, so
    // that the script has time to start.
    Win::Sleep(kScriptStartPauseMs);
    return 0;
}

// The launcher that was there before a failed install: a setup that was to start the launcher (the
// update's) ended the running one, and the player must not be left without it. An elevated run
// leaves this to the setup that started it.
void start_installed_launcher(const std::string& dir, const std::vector<std::string>& args) {
    InstallLayout layout(normalise_install_dir(dir));
    if (!has(args, "--launch") || has(args, "--elevated") || !util::path_exists(layout.program)) return;
    log("starting the installed launcher again");
    start_app(layout.program, layout.folder);
}

std::uint32_t install(const std::vector<std::string>& args) {
    util::Json options = util::Json::object();
    options["dir"] = dir_option(args);
    // The two defaults differ: a desktop shortcut is made unless --no-desktop is given, autostart
    // is set only when --autostart is.
    options["desktop"] = !has(args, "--no-desktop");
    options["autostart"] = has(args, "--autostart");
    InstallOutcome outcome = install_launcher(options, nullptr);
    if (const InstallError* error = std::get_if<InstallError>(&outcome)) {
        std::uint32_t code = after_failure(*error, args);
        // A code of 0 here means that the elevated run did the install after all, so only another
        // code brings the earlier launcher back.
        if (code != 0) start_installed_launcher(options["dir"].get<std::string>(), args);
        return code;
    }
    const Installed& done = std::get<Installed>(outcome);
    log("install " + done.dir);
    if (has(args, "--launch")) start_app(done.exe, done.dir);
    return 0;
}

}  // namespace

std::uint32_t run_command_line(std::string_view mode, const std::vector<std::string>& args) {
    // Any mode other than exactly "uninstall" installs, an empty one included.
    return mode == "uninstall" ? uninstall(args) : install(args);
}

void start_app(std::string_view program, std::string_view folder) {
    (void)util::spawn_process(program, {"--app"}, std::string(folder), true);
}

}  // namespace installer
