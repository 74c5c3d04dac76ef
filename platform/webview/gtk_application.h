#pragma once
// The shell on GTK 3 with WebKitGTK 4.1 web views and an Ayatana AppIndicator tray, in place of
// WebView2 and its application framework. The process's first thread is the main thread: create
// the application and run it there.
#include <memory>
#include <string>

#include "platform/webview/app_context.h"
#include "platform/webview/application.h"

namespace WebView {

// None, with `error` set, when GTK cannot start (no display).
std::unique_ptr<Application> CreateGtkApplication(AppContext context, std::string* error);

}  // namespace WebView
