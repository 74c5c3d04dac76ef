#pragma once
// The frontend command dispatcher. A page's invoke(name, args) arrives here on the main thread.
// Eight commands run inline there (window control, opening an address, the login cancel, the
// installer's launch and exit, the UI test's report); the other 28 decode their argument, run
// their body on the blocking pool and answer from there, so that no body waits behind another and
// the window never waits for a body.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/json.h"
#include "launcher/app/result.h"
#include "platform/webview/application.h"

namespace app {

// What a command body is given.
struct CommandCall {
    WebView::Application* shell = nullptr;
    std::string command;
    // The label of the calling window.
    std::optional<std::string> window;
    // The command's argument: an optional text, or an optional or required JSON value.
    std::optional<std::string> text;
    std::optional<util::Json> json;
};

// Answers the invocation (now or from the pool) and returns true; false for a name that is no
// command, leaving the invocation to the shell.
bool invoke_handler(WebView::Application& shell, WebView::Invocation& invocation);

// Whether `name` is one of the 36 commands, and whether it runs on the pool.
bool is_command(std::string_view name);
bool is_pool_command(std::string_view name);

// Runs `body` on the blocking pool and hands its value to `done` there. A body that throws gives
// the failure text "task <task> failed" (with the failure's message), and one for which no thread
// can be started "task <task> could not be started", handed to `done` at once.
void run_blocking(std::string task, std::function<util::Json()> body,
                  std::function<void(util::Result<util::Json>)> done);

// A JSON text of the value as the pages receive it (compact; ill-formed UTF-8 replaced).
std::string to_page_json(const util::Json& value);

}  // namespace app
