#pragma once
// The game window's branding: while the plug-in is active, a thread finds the game's main window
// (class "W2ViewportClass"), gives it the service's title, icons and taskbar identity, and for
// the first two minutes puts the title back whenever the game changes it. Its waits count on the
// steady clock, so a host that drives the clock plays those minutes quickly.
#include <string>

#include "platform/win/window.h"

namespace Vantorel {

inline constexpr const char16_t* kBrandedTitle = u"Vovezazid ER | Vantorel";
inline constexpr const char16_t* kAppUserModelId = u"Vantorel.VovezazidER";

// Starts the branding thread when the plug-in is active (at most one at a time).
void StartBrandingThread();

// Asks the thread to stop and joins it when one was started; a waiting thread wakes at once.
void StopBrandingThread();

// The first visible top-level window of this process without an owner whose class is exactly
// "W2ViewportClass"; null when there is none.
Win::HWND FindGameWindow();

// One branding pass: title, big and small icons from `iconFile` (a Windows path), and the shell
// properties that group and name the window on the taskbar.
void ApplyWindowBranding(Win::HWND window, const std::string& iconFile);

// The icon beside the plug-in's own file: its folder followed by "vantorel.ico".
std::string BrandingIconFile();

}  // namespace Vantorel
