#pragma once
// The web-view application shell: one main loop on the process's first thread, the windows with
// their web views, the command channel from the pages, events into the pages, the tray and the
// native dialogs. Windows, trays and handlers live on the main thread; the calls marked "any
// thread" are how other threads reach them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview/invocation.h"
#include "platform/webview/tray.h"
#include "platform/webview/window.h"

namespace WebView {

struct FileFilter {
    std::string name;
    // Patterns such as "*.exe".
    std::vector<std::string> patterns;
};

struct FileDialog {
    std::vector<FileFilter> filters;
    std::string default_extension;
};

// The text a call of an unknown command is rejected with.
std::string UnknownCommandText(std::string_view command);

class Application {
public:
    virtual ~Application() = default;

    // Any thread. Runs `task` on the main thread after the calls posted before it; tasks posted
    // after the loop has ended never run.
    virtual void post(std::function<void()> task) = 0;
    virtual bool on_main_thread() const = 0;
    // Any thread. Ends the loop; run() then returns `code`. The first request decides the code.
    virtual void exit(int code) = 0;
    // Any thread. Hands the event with its payload (a JSON text) to the listeners of every
    // window, or of the window labelled `window`.
    virtual void emit(std::string event, std::string payload_json) = 0;
    virtual void emit_to(std::string window, std::string event, std::string payload_json) = 0;

    // Any thread but the main one: shows the dialog modal to the window labelled `window` on the
    // main thread and waits for it. The picked path as a Windows path text; none when cancelled or
    // when the dialog cannot be shown.
    virtual std::optional<std::string> choose_file(const std::string& window, const FileDialog& dialog) = 0;
    virtual std::optional<std::string> choose_folder(const std::string& window, const std::string& start_folder) = 0;

    // Main thread. Before run(): the handler of every invocation from a page. It returns false to
    // leave the invocation unanswered, which the shell then rejects as an unknown command.
    virtual void set_command_handler(std::function<bool(Invocation&)> handler) = 0;

    // Main thread. The window, or null with `error` set.
    virtual Window* create_window(const WindowSpec& spec, std::string* error) = 0;
    // Main thread. The window with that label, or null.
    virtual Window* window(std::string_view label) = 0;
    // Main thread. The tray icon, or null with `error` set.
    virtual std::unique_ptr<Tray> create_tray(const TraySpec& spec, std::string* error) = 0;

    // Main thread. Runs the loop: `on_start` first, then everything posted, until exit() or the
    // close of the last window (code 0); SIGTERM and SIGINT ask for exit(0). `on_exit` runs on the
    // main thread as the loop ends. Returns the exit code.
    virtual int run(std::function<void()> on_start, std::function<void()> on_exit) = 0;
};

}  // namespace WebView
