#include "plugin/webui/overlay.h"

#include "plugin/webui/host_state.h"

namespace Overlay {
namespace {

// The size the browser lays out at while no back buffer was seen (GetViewRect's default).
constexpr uint32_t kDefaultWidth = 1280;
constexpr uint32_t kDefaultHeight = 720;

}  // namespace

// The overlay work attaches the swap-chain detours here; until then no picture is drawn, but
// the browser is brought up at the default size.
bool InstallHooks() {
    WebUI::SetViewSize(kDefaultWidth, kDefaultHeight);
    return true;
}

// Nothing is attached by InstallHooks yet, so there is nothing to remove.
void RemoveHooks() {}

}  // namespace Overlay
