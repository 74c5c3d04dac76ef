#pragma once
// How the web interface reaches the overlay: the plug-in's Overlay functions, unless a test put
// a recorder in their place (to see failing hooks, a missing or late size, and every focus
// message).
#include "platform/win/window.h"

namespace WebUI {

class OverlayCalls {
public:
    virtual ~OverlayCalls() = default;
    virtual bool InstallHooks() = 0;
    virtual void RemoveHooks() = 0;
    virtual void AttachInput(Win::HWND window) = 0;
    virtual void DetachInput() = 0;
    virtual void PostFocus(bool focus) = 0;
};

OverlayCalls& OverlayHooks();
// Null restores the plug-in's own calls. Not while the host thread runs.
void SetOverlayCallsForTesting(OverlayCalls* calls);

}  // namespace WebUI
