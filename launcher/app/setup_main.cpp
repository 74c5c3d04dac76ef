// launcher_setup: the launcher's program without its window. It starts the way the launcher
// does (the mode from the options, LAUNCHER_MODE and its own file name) and runs everything that
// needs no window:
//   a setup mode with "--silent" or "/S"    the installer's command line; its code ends the run
//   app mode with "--update-check"           prints update::update_check as compact JSON
//   app mode with "--update-install"         prints update::update_install as compact JSON;
//                                            after a started setup it ends when the quit thread
//                                            asks (code 0)
//   any other app-mode start                 logs "launcher 1.0.74 started without a window: "
//                                            and its arguments, and ends with 0
// Every app-mode start first puts back a bundle that an interrupted setup set aside, as the
// launcher does. Events and exits that the launcher's services send to the shell are printed as "event <name>
// <JSON>" and "exit <code>" lines. A setup start without "--silent" would open the wizard, which
// comes with the launcher's window: it says so and ends with 1.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/app/http.h"
#include "launcher/app/product.h"
#include "launcher/app/recording_shell.h"
#include "launcher/app/silent_setup.h"
#include "launcher/app/start_mode.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/update.h"
#include "platform/win/processes.h"

namespace {

// The exit that the quitting thread asks for, awaited by the main thread.
class ExitRequest {
public:
    void request(int code) {
        std::lock_guard lock(mutex_);
        code_ = code;
        asked_.notify_all();
    }
    int wait() {
        std::unique_lock lock(mutex_);
        asked_.wait(lock, [&] { return code_.has_value(); });
        return *code_;
    }

private:
    std::mutex mutex_;
    std::condition_variable asked_;
    std::optional<int> code_;
};

void print_line(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& argument : args) text += (text.empty() ? "" : " ") + argument;
    return text;
}

int run_app_mode(const std::vector<std::string>& args, ExitRequest& exit) {
    app::put_back_set_aside_bundle();
    if (app::has_argument(args, "--update-check")) {
        print_line(update::update_check().dump());
        return 0;
    }
    if (app::has_argument(args, "--update-install")) {
        util::Json result = update::update_install();
        print_line(result.dump());
        bool started = result.value("ok", false) && !update::spawn_skipped();
        return started ? exit.wait() : 0;
    }
    game::launcher_log("launcher " + std::string(app::kVersion) + " started without a window: " + joined(args));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    net::skip_crypto_cleanup_at_exit();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ExitRequest exit;
    app::RecordingShell shell(stdout, [&](int code) { exit.request(code); });
    app::ShellInstallation installed(shell);

    app::StartPlan plan = app::plan_start(args);
    if (plan.action == app::StartAction::SilentSetup) {
        Win::ExitProcess(app::run_silent_setup(plan, args));
    }
    if (plan.mode != app::kAppMode) {
        std::fprintf(stderr, "launcher_setup: the setup wizard (mode %s) comes with the launcher's window; "
                     "start with --silent to install without it\n", plan.mode.c_str());
        return 1;
    }
    Win::ExitProcess(std::uint32_t(run_app_mode(args, exit)));
}
