#pragma once
// The key presses that reach the game window's own procedure (what the overlay let through),
// handed from the window's thread to the game thread, which plays the game's bindings of them
// once a frame (Engine::PressGameKey).
#include <cstdint>
#include <vector>

#include "platform/win/window_messages.h"

namespace GameHost {

// The window's thread: a key message; a first press (no repeat) is kept.
void NoteKeyMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
// The game thread: the presses kept since the last call, oldest first.
std::vector<int32_t> TakeKeyPresses();

}  // namespace GameHost
