#include "plugin/sync/look_copy.h"

namespace Vantorel {

// The look copy work fills this; until then nothing is attached.
bool AttachLookProbeHook() { return false; }

}  // namespace Vantorel
