#pragma once
// What the launcher's commands, its shell and its self-test ask of the game setup, launch and
// online services and of the self-installer: one interface, so that the command layer is the same
// whether those services run for real or a test scripts them. One implementation is installed per
// process; until another is installed, live_services() serves (live_services_*.cpp).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/config_defaults.h"
#include "launcher/app/json.h"

namespace app {

using ProjectId = std::optional<std::string>;

// The installer's answer to an install or uninstall: its result object, or its failure.
struct InstallerOutcome {
    std::optional<util::Json> done;
    std::string error;
    bool need_admin = false;
};

using InstallProgress = std::function<void(double fraction, std::string_view text)>;
using UninstallProgress = std::function<void(double fraction)>;

class Services {
public:
    virtual ~Services() = default;

    // The Play road: the bodies of game_detect, game_launch (the launch of a project, also for a
    // second start's autolaunch), game_running, game_readiness and sfx_game.
    virtual util::Json game_detect(const ProjectId& id) = 0;
    virtual util::Json game_launch(const ProjectId& id) = 0;
    virtual bool game_running(const ProjectId& id) = 0;
    virtual util::Json game_readiness(const ProjectId& id) = 0;
    virtual util::Json sfx_game() = 0;
    // For the self-test: the game search of a project and the argument list it would start with.
    virtual util::Json find_game(const config::Project& project) = 0;
    virtual util::Json launch_args(const config::Project& project) = 0;
    virtual void check_running_games(bool at_start) = 0;
    virtual bool watch_active() = 0;
    // A close request of the main window; true keeps the window (it goes to the tray).
    virtual bool keep_main_window_on_close() = 0;

    // The online services: the bodies of server_status, news, profile, auth_login and auth_logout,
    // the cancel behind auth_cancel, and what stats and the shell's exit use.
    virtual util::Json server_status(const ProjectId& id) = 0;
    virtual util::Json news(const ProjectId& id) = 0;
    virtual util::Json fetch_or_stub(const std::string& url, util::Json stub) = 0;
    virtual util::Json profile() = 0;
    virtual util::Json auth_login() = 0;
    virtual util::Json auth_logout() = 0;
    virtual void auth_cancel() = 0;
    virtual void stop_presence() = 0;

    // Self-update and the self-installer.
    virtual util::Json update_check() = 0;
    virtual util::Json update_install() = 0;
    virtual void set_autostart(bool enabled, const std::string& exe_path) = 0;
    virtual std::string normalise_install_dir(const std::optional<std::string>& text) = 0;
    virtual util::Json check_install_dir(const std::string& folder) = 0;
    virtual std::string current_install_dir() = 0;
    virtual std::uint64_t bundle_size() = 0;
    virtual std::optional<std::string> running_query_script(const std::string& folder) = 0;
    virtual void kill_running(const std::string& folder) = 0;
    virtual InstallerOutcome install_launcher(const util::Json& options, const InstallProgress& progress) = 0;
    // The elevated copy's exit code, 32 bits as Windows gives it.
    virtual std::uint32_t run_elevated(const std::vector<std::string>& args) = 0;
    virtual InstallerOutcome uninstall_launcher(const UninstallProgress& progress) = 0;
    virtual void start_self_delete(const std::string& script) = 0;
    virtual void start_app(const std::string& exe, const std::string& folder) = 0;
};

// The installed implementation.
Services& services();

// Installs `services` for the process (null goes back to the live ones). The caller keeps it alive
// while it is installed; install before other threads call services().
void install_services(Services* services);

// The services as this build has them.
Services& live_services();

}  // namespace app
