#include "plugin/webui/browser/overlay_calls.h"

#include <atomic>

namespace WebUI {
namespace {

class NoOverlay : public OverlayCalls {
public:
    bool InstallHooks() override { return false; }
    void RemoveHooks() override {}
    void AttachInput(Win::HWND) override {}
    void DetachInput() override {}
    void PostFocus(bool) override {}
};

NoOverlay noOverlay;
// Constant-initialised, so that the overlay may hand in its calls from any load-time initialiser.
std::atomic<OverlayCalls*> plugin{nullptr};
std::atomic<OverlayCalls*> replaced{nullptr};

}  // namespace

OverlayCalls& OverlayHooks() {
    if (OverlayCalls* calls = replaced.load()) return *calls;
    if (OverlayCalls* calls = plugin.load()) return *calls;
    return noOverlay;
}

void SetPluginOverlayCalls(OverlayCalls* calls) { plugin.store(calls); }

void SetOverlayCallsForTesting(OverlayCalls* calls) { replaced.store(calls); }

}  // namespace WebUI
