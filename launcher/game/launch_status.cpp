/*
 * Turns download progress into the status line and emits it as an event through the app's shell.
 */
#include "launcher/game/launch_status.h"

#include <cmath>

#include "launcher/app/shell.h"

namespace game {

void emit_launch_status(std::string_view text) { app::emit(kLaunchStatusEvent, util::Json(std::string(text))); }

}  // namespace game

namespace app {

std::string interface_progress_text(double fraction) {
    // Infinity and NaN show as 0, since converting them to an integer is undefined. 0.126 gives
    // 12.6, rounded to 13.
    double percent = std::isfinite(fraction) ? std::round(fraction * 100) : 0;
    return "Загрузка интерфейса " + std::to_string(static_cast<long long>(percent)) + "%";
}

void interface_progress_status(double fraction) { game::emit_launch_status(interface_progress_text(fraction)); }

}  // namespace app
