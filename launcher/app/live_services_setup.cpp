// The self-update and self-installer's side: each call goes to the update and installer modules,
// and their outcomes are brought into the shape the commands answer with.
#include "launcher/app/live_services.h"
#include "launcher/game/admin_rights.h"
#include "launcher/game/install_folder.h"
#include "launcher/game/install_launcher.h"
#include "launcher/game/registration.h"
#include "launcher/game/running_copies.h"
#include "launcher/game/setup_command_line.h"
#include "launcher/game/uninstall.h"
#include "launcher/game/update.h"

namespace app {
namespace {

// A failed outcome carries no result, only the message and whether administrator rights are
// needed; install and uninstall both report their errors through it.
InstallerOutcome failure(const installer::InstallError& error) { return {std::nullopt, error.message, error.need_admin}; }

// Shapes a finished removal for the pages. The keys keep the order in which they are set here, and
// cmd carries the removal script along with the folder.
util::Json uninstalled_json(const installer::Uninstalled& done) {
    util::Json result = util::Json::object();
    result["ok"] = true;
    result["dir"] = done.dir;
    result["cmd"] = done.cmd;
    return result;
}

}  // namespace

util::Json LiveServices::update_check() { return update::update_check(); }

util::Json LiveServices::update_install() { return update::update_install(); }

void LiveServices::set_autostart(bool enabled, const std::string& exe_path) {
    installer::set_autostart(enabled, exe_path);
}

// A missing text is passed on as an empty one, so the installer gives both the same answer.
std::string LiveServices::normalise_install_dir(const std::optional<std::string>& text) {
    return installer::normalise_install_dir(text.value_or(""));
}

util::Json LiveServices::check_install_dir(const std::string& folder) { return installer::check_install_dir(folder); }

std::string LiveServices::current_install_dir() { return installer::current_install_dir(); }

std::uint64_t LiveServices::bundle_size() { return installer::bundle_size(); }

std::optional<std::string> LiveServices::running_query_script(const std::string& folder) {
    return installer::running_query_script(folder);
}

void LiveServices::kill_running(const std::string& folder) { installer::kill_running(folder); }

InstallerOutcome LiveServices::install_launcher(const util::Json& options, const InstallProgress& progress) {
    installer::InstallOutcome outcome = installer::install_launcher(options, progress);
    // get_if gives nullptr unless the outcome holds an error, so the failure is returned before
    // the success alternative is read.
    if (const auto* error = std::get_if<installer::InstallError>(&outcome)) {
        return failure(*error);
    }
    // std::get throws if the outcome holds another alternative, so this line relies on the error
    // check above it. Success is a JSON result with an empty message and false for administrator
    // rights.
    return {installer::installed_json(std::get<installer::Installed>(outcome)), "", false};
}

std::uint32_t LiveServices::run_elevated(const std::vector<std::string>& args) { return installer::run_elevated(args); }

// Follows the same pattern as install_launcher: the progress callback goes to the installer, an
// InstallError becomes a failure, and otherwise the Uninstalled value is turned into JSON. The
// removal script is only reported here; running it is left to start_self_delete.
InstallerOutcome LiveServices::uninstall_launcher(const UninstallProgress& progress) {
    installer::UninstallOutcome outcome = installer::uninstall_launcher(progress);
    if (const auto* error = std::get_if<installer::InstallError>(&outcome)) {
        return failure(*error);
    }
    return {uninstalled_json(std::get<installer::Uninstalled>(outcome)), "", false};
}

void LiveServices::start_self_delete(const std::string& script) { installer::start_self_delete(script); }

void LiveServices::start_app(const std::string& exe, const std::string& folder) { installer::start_app(exe, folder); }

}  // namespace app
