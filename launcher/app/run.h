#pragma once
// The launcher's application: built once the start mode is known, it runs the event loop until
// the application ends and gives the process's exit code.
#include <memory>
#include <string>
#include <vector>

#include "platform/webview/application.h"
#include "platform/webview/single_instance.h"

namespace app {

// Records the mode; in mode "app" outside test mode the first start takes the single-instance
// guard and a later one hands `args` (the program first) to it and ends with 0. Then the
// application context is built on a thread with an 8 MiB stack, the shell is made with it and
// run_application runs it.
int run(const std::string& mode, bool hidden, const std::vector<std::string>& args);

// Runs the application on `shell`: the command dispatcher, the setup step, later starts through
// `guard` (when there is one) and the exit handling. Returns the exit code.
int run_application(WebView::Application& shell, const std::string& mode, bool hidden,
                    std::unique_ptr<WebView::SingleInstance> guard);

}  // namespace app
