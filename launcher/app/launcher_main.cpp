// The launcher's program: one executable is the launcher, its setup wizard and its uninstaller.
// The start mode comes from the options, LAUNCHER_MODE or the program's own file name; a
// self-test or a silent setup runs without any window; otherwise the web runtime must be present
// before the application's window opens.
//
// Exit codes: 0 the application ended, the self-test finished or a later start handed its
// arguments over; 1 the main window could not be made; 3 the web runtime is missing; a silent
// setup ends with the installer's code.
#include <string>
#include <vector>

#include "launcher/app/http.h"
#include "launcher/app/run.h"
#include "launcher/app/selftest.h"
#include "launcher/app/silent_setup.h"
#include "launcher/app/start_mode.h"
#include "launcher/app/webview2.h"

namespace {

constexpr int kRuntimeMissing = 3;

}  // namespace

int main(int argc, char** argv) {
    net::skip_crypto_cleanup_at_exit();
    std::vector<std::string> process(argv, argv + argc);
    std::vector<std::string> args(process.begin() + (argc > 0 ? 1 : 0), process.end());
    app::StartPlan plan = app::plan_start(args);
    switch (plan.action) {
        case app::StartAction::SelfTest:
            app::run_selftest();
            return 0;
        case app::StartAction::SilentSetup:
            return int(app::run_silent_setup(plan, args));
        case app::StartAction::Window:
            break;
    }
    if (!app::ensure_webview2()) {
        return kRuntimeMissing;
    }
    if (plan.mode == app::kAppMode) {
        app::put_back_set_aside_bundle();
    }
    return app::run(plan.mode, plan.hidden, process);
}
