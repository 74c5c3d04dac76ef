/*
 * Switches a window between maximised and restored, leaving one that cannot be maximised as it is,
 * whatever its present state.
 */
#include "launcher/app/window_control.h"

namespace app {

void toggle_maximize(WebView::Window& window) {
    if (!window.is_maximizable()) {
        return;
    }
    if (window.is_maximized()) {
        window.unmaximize();
    } else {
        window.maximize();
    }
}

}  // namespace app
