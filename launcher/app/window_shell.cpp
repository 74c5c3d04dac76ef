/*
 * Runs the launcher's windows, either the setup wizard or the main window, as app_mode_ says.
 * setup() registers the shell and creates the wizard at once, or starts a thread that does the
 * slow preparation, posts the main window's creation to the event loop and then checks the running
 * games at intervals. Window work requested through the shell is posted to that loop too. on_exit
 * sets stopping_, which the thread watches, and the destructor joins the thread.
 */
#include "launcher/app/window_shell.h"

#include <future>

#include "launcher/app/built_in.h"
#include "launcher/app/commands.h"
#include "launcher/app/config.h"
#include "launcher/app/folders.h"
#include "launcher/app/launcher_state.h"
#include "launcher/app/path_text.h"
#include "launcher/app/product.h"
#include "launcher/app/services.h"
#include "launcher/game/launcher_log.h"
#include "platform/win/clock.h"
#include "platform/win/environment.h"

namespace app {
namespace {

constexpr std::uint32_t kRunningGamesCheckMs = 30000;

// Both windows: no system frame (the pages draw their own), a transparent background, centred,
// hidden until their page has loaded and painted, with the bridge script in every document.
WebView::WindowSpec launcher_window(std::string_view label, std::string_view page, std::string_view title,
                                    int width, int height, std::string data_folder) {
    WebView::WindowSpec spec;
    spec.label = label;
    spec.page = page;
    spec.title = title;
    spec.width = width;
    spec.height = height;
    spec.visible = false;
    spec.decorated = false;
    spec.transparent = true;
    spec.centered = true;
    spec.data_folder = std::move(data_folder);
    spec.scripts.push_back({std::string(bridge_script_text()), true});
    return spec;
}

WebView::WindowSpec main_window_spec(bool hidden) {
    WebView::WindowSpec spec = launcher_window(kMainWindow, "renderer/index.html", kProductName, 1280, 760,
                                               util::path_join(util::data_dir(), "webview"));
    spec.min_width = 1100;
    spec.min_height = 680;
    // `hidden` is captured by value because the handler is called after this function has
    // returned.
    spec.on_page_load = [hidden](WebView::Window& window, WebView::PageLoad stage) {
        on_main_page_load(window, stage, hidden);
    };
    return spec;
}

WebView::WindowSpec wizard_spec() {
    // The wizard keeps its web data in the temporary folder and the main window in the data
    // folder, so the two do not share a profile.
    WebView::WindowSpec spec =
        launcher_window(kWizardWindow, "installer/index.html", std::string(kProductName) + " Setup", 860, 540,
                        util::path_join(util::temp_dir(), "vantorel-installer-webview"));
    spec.on_page_load = on_wizard_page_load;
    return spec;
}

}  // namespace

WindowShell::WindowShell(WebView::Application& shell, bool app_mode, bool hidden)
    : shell_(shell), app_mode_(app_mode), hidden_(hidden) {}

WindowShell::~WindowShell() {
    // Unregistered first, so that nothing new reaches this object through the installed shell
    // while it is being taken down.
    if (set_up_) {
        install_shell(nullptr);
    }
    // The flag is set before the wake-up, so that a woken waiter finds it true instead of going
    // back to sleep.
    stopping_ = true;
    Win::WakeClockWaiters();
    // The thread uses `this`, so it must end before the members go. In wizard mode it was never
    // started and is not joinable.
    if (main_window_thread_.joinable()) {
        main_window_thread_.join();
    }
}

void WindowShell::emit(std::string_view event, const util::Json& payload) {
    // Before setup() there is no page to tell, so the event is dropped, not queued.
    if (set_up_) {
        shell_.emit(std::string(event), to_page_json(payload));
    }
}

void WindowShell::ensure_tray() {
    if (set_up_) {
        shell_.post([this] { build_tray(); });
    }
}

bool WindowShell::has_main_window() { return set_up_ && main_window_; }

void WindowShell::show_main_window() {
    if (!set_up_) {
        return;
    }
    shell_.post([this] {
        // The window is looked up when the task runs, not when it is posted, since it may be gone
        // by then.
        WebView::Window* window = shell_.window(kMainWindow);
        if (window == nullptr) {
            return;
        }
        if (window->is_minimized()) {
            window->unminimize();
        }
        window->show();
        window->focus();
    });
}

void WindowShell::exit(int code) {
    if (set_up_) {
        shell_.exit(code);
    }
}

void WindowShell::handle_instance_args(std::vector<std::string> args) {
    InstanceRequest request = read_instance_args(args);
    if (request.autolaunch) {
        // The launch gets a thread of its own, so the caller is not held up. The thread receives a
        // copy of the project and does not use this object, so it can be detached. The main window
        // is not brought up in this case.
        std::thread(autolaunch_thread, request.project).detach();
        return;
    }
    // The qualifier picks the free function; a bare name would call the member.
    app::show_main_window();
}

void WindowShell::setup() {
    // Set before the shell is installed, as calls arriving through it would otherwise be turned
    // away by the set_up_ checks.
    set_up_ = true;
    install_shell(this);
    if (!app_mode_) {
        create_wizard();
        return;
    }
    game::launcher_log("launcher " + std::string(kVersion) + " started, packaged true, exe " + util::exe_path() +
                       ", log " + util::path_join(util::data_dir(), "launcher.log"));
    main_window_thread_ = std::thread([this] { main_window_thread(); });
}

void WindowShell::create_wizard() {
    std::string error;
    if (shell_.create_window(wizard_spec(), &error) == nullptr) {
        game::launcher_log("window error " + error);
        // Without its window the wizard has nothing to offer, so the application ends with code 1.
        shell_.exit(1);
    }
}

// The remote configuration and the games left running come first, so that the page starts with
// both; neither runs on the event loop's thread.
void WindowShell::main_window_thread() {
    config::fetch_remote_config();
    services().check_running_games(true);
    // Shared with the posted task, which may run after this thread has given up waiting. The copy
    // kept here also means that a task dropped unrun does not break the promise: the future just
    // stays unready until stopping_ ends the loop.
    auto created = std::make_shared<std::promise<std::string>>();
    std::future<std::string> outcome = created->get_future();
    shell_.post([this, created] {
        std::string error;
        WebView::Window* window = shell_.create_window(main_window_spec(hidden_), &error);
        if (window != nullptr) {
            main_window_ = true;
            // One answer goes both to main_window_ and back to the window, so has_main_window()
            // agrees with what the close did.
            window->set_close_handler([this](WebView::Window&) {
                bool keep = services().keep_main_window_on_close();
                main_window_ = keep;
                return keep;
            });
        }
        // An empty text stands for success, so a failure that came without a message needs one of
        // its own.
        created->set_value(window != nullptr ? "" : error.empty() ? "unknown error" : error);
    });
    // An application that ends first never creates the window.
    while (outcome.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // Looked at after each 100 ms wait, so an exit is noticed soon even if the task never
        // runs.
        if (stopping_) {
            return;
        }
    }
    std::string error = outcome.get();
    if (!error.empty()) {
        game::launcher_log("window error " + error);
        shell_.exit(1);
        return;
    }
    // The first check, made before the window existed, passed true; the repeated ones pass false.
    while (wait_between_checks()) {
        services().check_running_games(false);
    }
}

// False once the application is ending.
bool WindowShell::wait_between_checks() {
    // The condition lets WakeClockWaiters end the wait early. The flag is read again afterwards,
    // so the result tells an exit from an elapsed interval.
    Win::WaitOnClock(kRunningGamesCheckMs, [this] { return stopping_.load(); });
    return !stopping_;
}

void WindowShell::on_exit() {
    // Same order as in the destructor: flag first, then the wake-up. The thread is only told to
    // stop here, not joined.
    stopping_ = true;
    main_window_ = false;
    Win::WakeClockWaiters();
    if (!app_mode_) {
        // Left until the application is ending, because Windows does not let the file of a running
        // program be deleted.
        if (std::optional<std::string> script = PendingUninstallCommand::instance().take()) {
            services().start_self_delete(*script);
        }
        return;
    }
    set_quitting(true);
    std::string line = "launcher quitting";
    if (services().watch_active()) {
        line += ", the game is still running: the mod will be removed on the next start";
    }
    game::launcher_log(line);
    services().stop_presence();
    // build_tray holds the same lock, so the icon is not released while it is being made.
    std::lock_guard lock(tray_mutex_);
    tray_.reset();
}

void on_main_page_load(WebView::Window& window, WebView::PageLoad stage, bool hidden) {
    if (stage == WebView::PageLoad::Finished) {
        install_uitest_script(window);
    }
    // Showing waits for Painted, so the transparent window does not appear empty. With `hidden`
    // set, the script above is still installed and only the showing is left out.
    if (stage == WebView::PageLoad::Painted && !hidden) {
        window.show();
        window.focus();
    }
}

void on_wizard_page_load(WebView::Window& window, WebView::PageLoad stage) {
    // The wizard has no hidden start, so it passes false and is shown once painted.
    on_main_page_load(window, stage, false);
}

void install_uitest_script(WebView::Window& window) {
    std::optional<std::string> report = Win::GetEnvironmentVariable("LAUNCHER_UITEST");
    if (!util::test_root() || !report || report->empty()) {
        return;
    }
    // The steps are parsed and written out again, so the page receives a JSON value and no text.
    std::string steps_prefix;
    if (std::optional<std::string> steps = Win::GetEnvironmentVariable("LAUNCHER_UITEST_STEPS")) {
        // With exceptions turned off, text that is not JSON gives a discarded value. That is no
        // array, so the steps are left out and the script runs without them.
        util::Json parsed = util::Json::parse(*steps, nullptr, false);
        if (parsed.is_array()) {
            steps_prefix = "window.__vantorelUiSteps = " + parsed.dump(-1, ' ', true) + ";\n";
        }
    }
    // The assignment stands before the script, so the steps are in place when it starts.
    window.evaluate(steps_prefix + std::string(uitest_script_text()));
}

InstanceRequest read_instance_args(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        // The first --autolaunch decides, and the argument after it is taken as it stands:
        // {"--autolaunch", "abc"} gives project "abc". When nothing follows, "cyber" is used.
        // Without the option, the default request is returned.
        if (args[i] == "--autolaunch") {
            return {true, i + 1 < args.size() ? args[i + 1] : "cyber"};
        }
    }
    return {};
}

// Takes the project by value because the thread is detached and outlives its caller. The result
// goes only to the log, as nobody waits for it.
void autolaunch_thread(std::string project) {
    util::Json result = services().game_launch(project);
    game::launcher_log("autolaunch " + to_page_json(result));
}

}  // namespace app
