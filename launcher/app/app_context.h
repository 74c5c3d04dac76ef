#pragma once
// The application context: what the web-view shell is told about the launcher at start. Its
// identity, the pages from the built-in asset table under the app's own scheme, the windows'
// default icon, and the one grant: both windows ("main" and "installer") may use the page's event
// interface. The program's own commands need no grant; either window may call any of them.
#include "launcher/app/asset_table.h"
#include "platform/webview/app_context.h"

namespace app {

// The application identifier, a reverse-domain name (the build setting VANTOREL_APP_IDENTIFIER).
std::string_view application_identifier();

WebView::AppContext app_context(const AssetTable& assets);

}  // namespace app
