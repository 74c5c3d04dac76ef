#pragma once
// The player's keyboard and mouse on the game window, as the system delivers them: the key-state
// table changes first, then the message is posted to the window's thread. Keys post WM_KEYDOWN
// or WM_KEYUP (the SYS ones for Alt, F10 and while Alt is held) with a repeat count of 1, bit 30
// when the key was down before and bit 31 on release; characters post WM_CHAR; the mouse posts
// WM_MOUSEMOVE or the button's message with the client coordinates and the held buttons and
// modifiers in wParam, and a wheel step WM_MOUSEWHEEL with its delta (120 a step) in wParam's
// high word.
#include <optional>

#include <nlohmann/json_fwd.hpp>
#include "tools/gamehost/player_events.h"

namespace GameHost {

// The input action of a player-events line; none when the line holds another action.
std::optional<decltype(PlayerEvent::action)> ReadWindowInput(const nlohmann::json& line);

bool IsWindowInput(const decltype(PlayerEvent::action)& action);
void PlayWindowInput(Win::HWND window, const decltype(PlayerEvent::action)& action);

}  // namespace GameHost
