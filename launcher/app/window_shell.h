#pragma once
// The running application of the launcher on the web-view shell: the window of the start mode
// (the main window, from its own thread, or the setup wizard), the tray, the end of the
// application, and what other threads ask of them. Its setup installs it as the process's shell
// (shell.h), which makes the application handle exist: events, window requests and exits before
// that do nothing.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launcher/app/json.h"
#include "launcher/app/shell.h"
#include "platform/webview/application.h"

namespace app {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kWizardWindow = "installer";

class WindowShell final : public Shell {
public:
    WindowShell(WebView::Application& shell, bool app_mode, bool hidden);
    ~WindowShell() override;
    WindowShell(const WindowShell&) = delete;
    WindowShell& operator=(const WindowShell&) = delete;

    // --- Any thread. ---

    // The event with its payload to every window.
    void emit(std::string_view event, const util::Json& payload) override;
    // Creates the tray icon on the main thread if there is none, and hides the main window.
    void ensure_tray() override;
    bool has_main_window() override;
    // Restores, shows and focuses the main window.
    void show_main_window() override;
    void exit(int code) override;
    // A later start of the program handed over its arguments.
    void handle_instance_args(std::vector<std::string> args);

    // --- Main thread: the steps the application runs. ---

    // Once the application exists: the start line and the main-window thread, or the wizard.
    void setup();
    // As the event loop ends.
    void on_exit();
    void build_tray();

private:
    void main_window_thread();
    void create_wizard();
    bool wait_between_checks();

    WebView::Application& shell_;
    const bool app_mode_;
    const bool hidden_;
    std::atomic<bool> set_up_{false};
    std::atomic<bool> stopping_{false};
    // Kept here rather than asked of the main thread, so that a caller never waits on a loop that
    // may already have ended.
    std::atomic<bool> main_window_{false};
    std::mutex tray_mutex_;
    std::unique_ptr<WebView::Tray> tray_;
    std::thread main_window_thread_;
};

// The page-load handlers: on a finished load the UI test's script goes in; once the page has
// painted, the window is shown and focused (the main window not when the launcher started
// hidden), so that it never shows an empty frame.
void on_main_page_load(WebView::Window& window, WebView::PageLoad stage, bool hidden);
void on_wizard_page_load(WebView::Window& window, WebView::PageLoad stage);

// In test mode with LAUNCHER_UITEST set: the UI test's script runs in the window's page, with the
// steps of LAUNCHER_UITEST_STEPS (a JSON array) handed to it when they parse.
void install_uitest_script(WebView::Window& window);

// A second start's arguments: "--autolaunch" and the next argument (project "cyber" without one)
// launch that project on a thread of its own; any other list shows the main window.
struct InstanceRequest {
    bool autolaunch = false;
    std::string project;
};
InstanceRequest read_instance_args(const std::vector<std::string>& args);

// Launches the project and logs "autolaunch " with the result.
void autolaunch_thread(std::string project);

}  // namespace app
