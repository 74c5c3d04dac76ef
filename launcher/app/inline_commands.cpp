// The commands that run on the main thread: they only decode, set a flag, send a window request,
// open an address or start a thread.
#include <thread>

#include "launcher/app/command_bodies.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/launcher_state.h"
#include "launcher/app/open_address.h"
#include "launcher/app/services.h"
#include "launcher/app/shell.h"
#include "launcher/app/window_control.h"
#include "platform/win/clock.h"
#include "platform/win/environment.h"

namespace app {
namespace {

constexpr std::uint32_t kExitSoonDelayMs = 300;

WebView::Window* calling_window(const CommandCall& call) {
    return call.window ? call.shell->window(*call.window) : nullptr;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Ends the application a moment after the installed launcher was started, so that the page still
// gets its answer. The application may have ended by then, so the exit goes through the
// installed shell, which is none once it has.
void exit_soon_thread() {
    Win::Sleep(kExitSoonDelayMs);
    exit_application(0);
}

}  // namespace

util::Json open_url_body(const CommandCall& call) {
    if (!call.text) {
        return nullptr;
    }
    const std::string& url = *call.text;
    if (starts_with(url, "http://") || starts_with(url, "https://") || starts_with(url, "steam://")) {
        open_address(url);
    }
    return nullptr;
}

util::Json auth_cancel_body(const CommandCall&) {
    services().auth_cancel();
    return nullptr;
}

util::Json win_ctl_body(const CommandCall& call) {
    WebView::Window* window = calling_window(call);
    if (window == nullptr || !call.text) {
        return nullptr;
    }
    if (*call.text == "close") {
        window->request_close();
    } else if (*call.text == "min") {
        window->minimize();
    } else if (*call.text == "max") {
        toggle_maximize(*window);
    }
    return nullptr;
}

util::Json win_drag_body(const CommandCall& call) {
    if (WebView::Window* window = calling_window(call)) {
        window->start_drag();
    }
    return nullptr;
}

util::Json win_toggle_max_body(const CommandCall& call) {
    if (WebView::Window* window = calling_window(call)) {
        toggle_maximize(*window);
    }
    return nullptr;
}

util::Json uitest_report_body(const CommandCall& call) {
    if (!util::test_root()) {
        return nullptr;
    }
    std::optional<std::string> report = Win::GetEnvironmentVariable("LAUNCHER_UITEST");
    if (report && !report->empty()) {
        util::Json data = call.json.value_or(nullptr);
        (void)util::write_file_atomic(*report, data.dump(2, ' ', false, util::Json::error_handler_t::replace));
    }
    call.shell->exit(0);
    return nullptr;
}

util::Json inst_launch_body(const CommandCall&) {
    if (std::optional<InstalledLauncher> installed = LastInstall::instance().get()) {
        services().start_app(installed->exe, installed->dir);
    }
    std::thread(exit_soon_thread).detach();
    return nullptr;
}

util::Json inst_win_body(const CommandCall& call) {
    WebView::Window* window = calling_window(call);
    if (call.text && *call.text == "min") {
        if (window != nullptr) {
            window->minimize();
        }
        return nullptr;
    }
    call.shell->exit(0);
    return nullptr;
}

}  // namespace app
