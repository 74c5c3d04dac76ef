#pragma once
// The Direct3D 12 overlay's detours on the game's swap chain and the game window's input
// capture for the page. Until the overlay is built, InstallHooks attaches nothing and reports
// the default view size 1280 × 720, so that the browser comes up without being drawn; the
// other calls do nothing.
#include "platform/win/window.h"

namespace Overlay {

// True when the swap-chain detours are attached (the view size is reported through
// WebUI::SetViewSize).
bool InstallHooks();
// Detaches the overlay's detours; harmless when none are attached.
void RemoveHooks();
// Takes the game window's input for the page; DetachInput gives it back (harmless twice).
void AttachInput(Win::HWND window);
void DetachInput();
// Tells the game window's procedure that the page gained or lost the focus.
void PostFocus(bool focus);

}  // namespace Overlay
