#pragma once
// Window operations the commands and the shell share.
#include "platform/webview/window.h"

namespace app {

// Restores a maximised window, else maximises it; nothing when it cannot be maximised.
void toggle_maximize(WebView::Window& window);

}  // namespace app
