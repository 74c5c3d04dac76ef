#include "plugin/sync/copy_drive_engine.h"

namespace Vantorel {

// The copy drive work fills these; until then nothing is attached.
bool AttachLocomotionProbeHook() { return false; }

bool AttachLocomotionDiagHooks() { return false; }

bool AttachCopyDriveAiHooks() { return false; }

}  // namespace Vantorel
