#pragma once
// The services of this build behind the Services interface. Each group lives in a file of its
// own (live_services_play.cpp, _online.cpp, _setup.cpp): where a group's module is not part of
// the build yet, its functions answer as the modules do when nothing is found or configured.
#include "launcher/app/services.h"

namespace app {

class LiveServices final : public Services {
public:
    util::Json game_detect(const ProjectId& id) override;
    util::Json game_launch(const ProjectId& id) override;
    bool game_running(const ProjectId& id) override;
    util::Json game_readiness(const ProjectId& id) override;
    util::Json sfx_game() override;
    util::Json find_game(const config::Project& project) override;
    util::Json launch_args(const config::Project& project) override;
    void check_running_games(bool at_start) override;
    bool watch_active() override;
    bool keep_main_window_on_close() override;

    util::Json server_status(const ProjectId& id) override;
    util::Json news(const ProjectId& id) override;
    util::Json fetch_or_stub(const std::string& url, util::Json stub) override;
    util::Json profile() override;
    util::Json auth_login() override;
    util::Json auth_logout() override;
    void auth_cancel() override;
    void stop_presence() override;

    util::Json update_check() override;
    util::Json update_install() override;
    void set_autostart(bool enabled, const std::string& exe_path) override;
    std::string normalise_install_dir(const std::optional<std::string>& text) override;
    util::Json check_install_dir(const std::string& folder) override;
    std::string current_install_dir() override;
    std::uint64_t bundle_size() override;
    std::optional<std::string> running_query_script(const std::string& folder) override;
    void kill_running(const std::string& folder) override;
    InstallerOutcome install_launcher(const util::Json& options, const InstallProgress& progress) override;
    std::uint32_t run_elevated(const std::vector<std::string>& args) override;
    InstallerOutcome uninstall_launcher(const UninstallProgress& progress) override;
    void start_self_delete(const std::string& script) override;
    void start_app(const std::string& exe, const std::string& folder) override;
};

}  // namespace app
