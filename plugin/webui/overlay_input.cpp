// The game window's input for the page. The overlay work subclasses the window here; until then
// no window procedure is replaced, so there is nothing to attach, give back or post to.
#include "plugin/webui/overlay.h"

namespace Overlay {

void AttachInput(Win::HWND) {}

void DetachInput() {}

void PostFocus(bool) {}

}  // namespace Overlay
