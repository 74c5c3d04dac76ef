#pragma once
// The "launch-status" line of the main page while a launch prepares the game folder.
#include <string>
#include <string_view>

namespace game {

inline constexpr std::string_view kLaunchStatusEvent = "launch-status";

// Emits "launch-status" with the text to every window.
void emit_launch_status(std::string_view text);

}  // namespace game

namespace app {

// "Загрузка интерфейса <n>%", n the fraction in whole percent, rounded.
std::string interface_progress_text(double fraction);

// The browser runtime download's progress callback: emits interface_progress_text as the launch
// status.
void interface_progress_status(double fraction);

}  // namespace app
