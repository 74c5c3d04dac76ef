/*
 * Forwards overlay calls to the Overlay functions through a stateless adapter. OverlayHooks
 * returns that adapter unless an atomic pointer names a replacement, which stays owned by its
 * caller.
 */
#include "plugin/webui/overlay_calls.h"

#include <atomic>

#include "plugin/webui/overlay.h"

namespace WebUI {
namespace {

class PluginOverlay : public OverlayCalls {
public:
    bool InstallHooks() override { return Overlay::InstallHooks(); }
    void RemoveHooks() override { Overlay::RemoveHooks(); }
    void AttachInput(Win::HWND window) override { Overlay::AttachInput(window); }
    void DetachInput() override { Overlay::DetachInput(); }
    void PostFocus(bool focus) override { Overlay::PostFocus(focus); }
};

PluginOverlay pluginOverlay;
std::atomic<OverlayCalls*> replaced{nullptr};

}  // namespace

OverlayCalls& OverlayHooks() {
    // Loaded once, so the null check and the dereference see the same pointer.
    OverlayCalls* calls = replaced.load();
    return calls ? *calls : pluginOverlay;
}

void SetOverlayCallsForTesting(OverlayCalls* calls) { replaced.store(calls); }

}  // namespace WebUI
