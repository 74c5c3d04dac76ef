#pragma once
// The tray's texts and clicks.
#include "platform/webview/tray.h"

namespace app {

// Sets the tray icon's tooltip to the product name, replacing any other; returns the spec.
WebView::TraySpec& set_tray_tooltip(WebView::TraySpec& tray);

// A left click when the button is released, or a left double click, shows the main window.
bool tray_click_shows(const WebView::TrayIconEvent& event);

}  // namespace app
