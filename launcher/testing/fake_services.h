#pragma once
// For tests: the launcher's services scripted. Every call is recorded as "<method> <argument>";
// a test scripts a method's answer, makes it throw, or holds it on a gate until the test opens
// the gate. Unscripted methods answer null, false, "", 0 or nothing.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "launcher/app/services.h"

namespace testing_support {

// A gate that callers wait at until it opens.
class Gate {
public:
    void open();
    void wait();
    // How many callers wait now.
    int waiting() const;
    // Blocks until `count` callers wait, or `timeout_ms` passed; true when they do.
    bool wait_for_waiters(int count, int timeout_ms = 10000) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
};

class FakeServices final : public app::Services {
public:
    // A method's script applies to every call; "<method> <argument>" scripts only the calls with
    // that argument and goes first.
    //
    // The method answers `value`. For install_launcher and uninstall_launcher the value is
    // {"progress": [[fraction, text], ...], "done": {...}} or {"error": text, "needAdmin": bool}.
    void answer(const std::string& method, util::Json value);
    // The method throws std::runtime_error with `message`.
    void fail(const std::string& method, std::string message);
    // The method waits at `gate` before it answers.
    void hold(const std::string& method, std::shared_ptr<Gate> gate);
    // The method runs `action` before it answers (as the real one would act on the shell).
    void act(const std::string& method, std::function<void()> action);

    std::vector<std::string> calls() const;
    // The calls of one method, their arguments only.
    std::vector<std::string> calls_of(const std::string& method) const;

    util::Json game_detect(const app::ProjectId& id) override;
    util::Json game_launch(const app::ProjectId& id) override;
    bool game_running(const app::ProjectId& id) override;
    util::Json game_readiness(const app::ProjectId& id) override;
    util::Json sfx_game() override;
    util::Json find_game(const config::Project& project) override;
    util::Json launch_args(const config::Project& project) override;
    void check_running_games(bool at_start) override;
    bool watch_active() override;
    bool keep_main_window_on_close() override;
    util::Json server_status(const app::ProjectId& id) override;
    util::Json news(const app::ProjectId& id) override;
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
    app::InstallerOutcome install_launcher(const util::Json& options, const app::InstallProgress& progress) override;
    std::uint32_t run_elevated(const std::vector<std::string>& args) override;
    app::InstallerOutcome uninstall_launcher(const app::UninstallProgress& progress) override;
    void start_self_delete(const std::string& script) override;
    void start_app(const std::string& exe, const std::string& folder) override;

private:
    struct Script {
        std::optional<util::Json> answer;
        std::optional<std::string> failure;
        std::shared_ptr<Gate> gate;
        std::function<void()> action;
    };
    // Records the call, then waits, throws or answers as scripted; `fallback` when unscripted.
    util::Json respond(const std::string& method, const std::string& argument, util::Json fallback);
    app::InstallerOutcome outcome(const util::Json& scripted,
                                  const std::function<void(double, const std::string&)>& progress);

    mutable std::mutex mutex_;
    std::map<std::string, Script> scripts_;
    std::vector<std::string> calls_;
};

// Installs the fake for the lifetime of the guard.
class ServicesInstallation {
public:
    explicit ServicesInstallation(app::Services& services) { app::install_services(&services); }
    ~ServicesInstallation() { app::install_services(nullptr); }
    ServicesInstallation(const ServicesInstallation&) = delete;
    ServicesInstallation& operator=(const ServicesInstallation&) = delete;
};

}  // namespace testing_support
