// The self-update and self-installer's side. Until their module is built, there is no update, no
// install folder and no bundle to place, and installs, removals and elevated runs fail.
#include "launcher/app/live_services.h"
#include "launcher/game/setup_command_line.h"

namespace app {
namespace {

constexpr const char* kNotAvailable = "not available in this build";

}  // namespace

util::Json LiveServices::update_check() {
    util::Json answer = util::Json::object();
    answer["available"] = false;
    answer["error"] = kNotAvailable;
    return answer;
}

util::Json LiveServices::update_install() {
    util::Json answer = util::Json::object();
    answer["ok"] = false;
    return answer;
}

void LiveServices::set_autostart(bool, const std::string&) {}

std::string LiveServices::normalise_install_dir(const std::optional<std::string>& text) { return text.value_or(""); }

util::Json LiveServices::check_install_dir(const std::string& folder) {
    util::Json check = util::Json::object();
    check["dir"] = folder;
    check["free"] = nullptr;
    check["valid"] = false;
    return check;
}

std::string LiveServices::current_install_dir() { return ""; }

std::uint64_t LiveServices::bundle_size() { return 0; }

std::optional<std::string> LiveServices::running_query_script(const std::string&) { return std::nullopt; }

void LiveServices::kill_running(const std::string&) {}

InstallerOutcome LiveServices::install_launcher(const util::Json&, const InstallProgress&) {
    return {std::nullopt, kNotAvailable, false};
}

// -1: no elevated copy could be started.
std::uint32_t LiveServices::run_elevated(const std::vector<std::string>&) { return 0xFFFFFFFFu; }

InstallerOutcome LiveServices::uninstall_launcher(const UninstallProgress&) {
    return {std::nullopt, kNotAvailable, false};
}

void LiveServices::start_self_delete(const std::string&) {}

void LiveServices::start_app(const std::string& exe, const std::string& folder) { installer::start_app(exe, folder); }

}  // namespace app
