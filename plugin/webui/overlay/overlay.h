#pragma once
// The Direct3D 12 overlay's detours on the game's swap chain and the game window's input
// capture for the page. Once the detours are attached, every Present of the game's swap chain
// draws the page over the frame and reports the back buffer's size (WebUI::SetViewSize), which
// the host waits for before it creates the browser.
#include "platform/win/window.h"

namespace Overlay {

// Reads the overlay's options, finds the method addresses with a throwaway swap chain and
// attaches the detours; true when the three swap-chain detours are attached.
bool InstallHooks();
// Detaches the overlay's detours and waits (bounded) for calls still inside them; harmless
// when none are attached.
void RemoveHooks();
// Takes the game window's input for the page; DetachInput gives it back (harmless twice).
void AttachInput(Win::HWND window);
void DetachInput();
// Tells the game window's procedure that the page gained or lost the focus.
void PostFocus(bool focus);

}  // namespace Overlay
