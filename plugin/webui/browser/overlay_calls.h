#pragma once
// How the web interface reaches the overlay: the calls the overlay handed in at load, unless a
// test put a recorder in their place (to see failing hooks, a missing or late size, and every
// focus message). The overlay sits above the browser, so the browser knows it only through these.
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

// Without an overlay in the program, hooks fail to install and the other calls do nothing.
OverlayCalls& OverlayHooks();
// The overlay's own calls, handed in once while the program loads.
void SetPluginOverlayCalls(OverlayCalls* calls);
// Null restores the plug-in's own calls. Not while the host thread runs.
void SetOverlayCallsForTesting(OverlayCalls* calls);

}  // namespace WebUI
