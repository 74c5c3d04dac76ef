// The overlay's functions as the web interface host calls them, handed in at load: the browser
// library lies below the overlay and cannot name them itself. The plug-in links its parts whole,
// which keeps this initialiser.
#include "plugin/webui/browser/overlay_calls.h"
#include "plugin/webui/overlay/overlay.h"

namespace Overlay {
namespace {

class HostCalls : public WebUI::OverlayCalls {
public:
    bool InstallHooks() override { return Overlay::InstallHooks(); }
    void RemoveHooks() override { Overlay::RemoveHooks(); }
    void AttachInput(Win::HWND window) override { Overlay::AttachInput(window); }
    void DetachInput() override { Overlay::DetachInput(); }
    void PostFocus(bool focus) override { Overlay::PostFocus(focus); }
};

HostCalls hostCalls;
[[maybe_unused]] const bool handedIn = (WebUI::SetPluginOverlayCalls(&hostCalls), true);

}  // namespace
}  // namespace Overlay
