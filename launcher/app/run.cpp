/*
 * Starting the launcher goes from the single-instance claim through the application context and
 * the GTK shell to the event loop. run() does the steps that can end the start early, with 0 for a
 * later start and 1 for a failed build, and hands the shell and the guard to run_application().
 * That function connects commands, later starts and the setup and exit steps before it enters the
 * loop.
 */
#include "launcher/app/run.h"

#include "launcher/app/app_context.h"
#include "launcher/app/commands.h"
#include "launcher/app/folders.h"
#include "launcher/app/launcher_state.h"
#include "launcher/app/window_shell.h"
#include "launcher/game/launcher_log.h"
#include "platform/webview/gtk_application.h"
#include "platform/win/known_folders.h"
#include "platform/win/threads.h"

namespace app {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

}  // namespace

int run_application(WebView::Application& shell, const std::string& mode, bool hidden,
                    std::unique_ptr<WebView::SingleInstance> guard) {
    // The callbacks below hold references to this object and to the shell, so both must outlive
    // the loop and the guard.
    WindowShell windows(shell, mode == "app", hidden);
    shell.set_command_handler([&shell](WebView::Invocation& invocation) { return invoke_handler(shell, invocation); });
    if (guard) {
        guard->Serve([&](std::vector<std::string> args, std::string) {
            // The work is posted to the shell instead of being done inside the guard's callback.
            // The arguments are moved into the task, as the callback's own parameter is gone by
            // the time it runs.
            shell.post([&windows, args = std::move(args)] { windows.handle_instance_args(args); });
        });
    }
    int code = shell.run([&] { windows.setup(); }, [&] { windows.on_exit(); });
    // Released while the window shell still exists, because the guard's callback refers to it.
    guard.reset();
    return code;
}

int run(const std::string& mode, bool hidden, const std::vector<std::string>& args) {
    set_start_mode(mode);
    std::unique_ptr<WebView::SingleInstance> guard;
    if (mode == "app" && !util::test_root()) {
        std::string error;
        WebView::SingleInstance::Role role = WebView::SingleInstance::Claim(
            std::string(application_identifier()), args, Win::GetCurrentDirectory(), &guard, &error);
        if (role == WebView::SingleInstance::Role::Later) {
            return 0;
        }
        // A failed guard is only logged: the launcher starts all the same.
        if (role == WebView::SingleInstance::Role::Unguarded) {
            game::launcher_log("single instance guard error " + error);
        }
    }
    WebView::AppContext context;
    // The thread fills the local context by reference and the code below moves it on at once, so
    // the call must not return before the thread is done.
    if (!Win::RunThreadWithStack(kContextStackBytes, [&] { context = app_context(embedded_assets()); })) {
        game::launcher_log("the application context could not be built");
        return 1;
    }
    std::string error;
    std::unique_ptr<WebView::Application> shell = WebView::CreateGtkApplication(std::move(context), &error);
    if (!shell) {
        game::launcher_log("the application could not be built: " + error);
        return 1;
    }
    return run_application(*shell, mode, hidden, std::move(guard));
}

}  // namespace app
