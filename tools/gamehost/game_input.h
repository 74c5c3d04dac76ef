#pragma once
// The game's own input: the keys and mouse buttons that reach the game window's procedure (what
// the in-game page did not capture) go, in order, to the scripts' "Input/Key" callbacks on the
// game thread (platform/engine/input_callbacks.h); a step of the mouse wheel is the key 14 (away
// from the player) or 15 (towards him), pressed and released; a move of the mouse is a relative
// move along each axis it changed, counted from the pointer's last place, to the "Input/Axis"
// callbacks. Escape and Backspace released are also the UI
// actions "cancel" and "back" of the topmost popup (platform/engine/ink_popups.h), and a key's
// first press plays the game's binding of it (F5, F9, Escape: platform/engine/game_menus.h),
// except Escape while a popup is up, which is the popup's.
#include <cstdint>

#include "platform/win/window_messages.h"

namespace GameHost {

// The window's thread: a message that reached the game's procedure.
void TakeWindowInput(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
// The game thread, once a frame: raises what came since the last call.
void RaiseWindowInput();

}  // namespace GameHost
