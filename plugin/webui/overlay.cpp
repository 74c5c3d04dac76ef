#include "plugin/webui/overlay.h"

namespace Overlay {

// The overlay work fills this: its detours are attached by the host thread, which does not run
// yet, so there is nothing to remove.
void RemoveHooks() {}

}  // namespace Overlay
