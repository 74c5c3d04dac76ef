#include "plugin/sync/copy_drive_engine.h"

namespace Vantorel {

// The copy drive work fills these; until then nothing is attached and no copy is driven.
bool AttachLocomotionProbeHook() { return false; }

bool AttachLocomotionDiagHooks() { return false; }

bool AttachCopyDriveAiHooks() { return false; }

void ReleaseAllCopyDrives() {}

void SweepCopyControllers() {}

void ClearAgentTable() {}

}  // namespace Vantorel
