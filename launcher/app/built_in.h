#pragma once
// Texts and pictures built into the launcher beside its page table (made by the build from
// launcher/frontend/bridge.js, launcher/app/uitest.js and the logo launcher/app/icon.svg).
#include <string_view>

namespace app {

// The bridge script that every page of both windows gets before its own scripts.
std::string_view bridge_script_text();

// The UI test's script (uitest.js).
std::string_view uitest_script_text();

// The logo as a 32 × 32 PNG (the windows' icon) and as a 256 × 256 PNG (the tray picture).
std::string_view window_icon_png();
std::string_view tray_icon_png();

}  // namespace app
