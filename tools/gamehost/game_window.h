#pragma once
// The game's main window: the game creates it at start ("W2ViewportClass", visible, with the
// game's own title) and destroys it at the end. The host reports what the window carried then
// (title, icons, taskbar identity), so that a run shows what plug-ins did to it.
#include "platform/win/window.h"

namespace GameHost {

inline constexpr const char16_t* kGameWindowClass = u"W2ViewportClass";
inline constexpr const char16_t* kGameWindowTitle = u"Cyberpunk 2077 (C) 2020 by CD Projekt RED";

Win::HWND CreateGameWindow();

// Reports the window's state in one line and destroys it.
void CloseGameWindow(Win::HWND window);

}  // namespace GameHost
