#include "plugin/sync/copy_drive_engine.h"

namespace Vantorel {

// The copy drive work fills these; until then nothing is attached, no copy is driven and no
// agent is retired.
bool AttachLocomotionProbeHook() { return false; }

bool AttachLocomotionDiagHooks() { return false; }

bool AttachCopyDriveAiHooks() { return false; }

void ReleaseAllCopyDrives() {}

void SweepCopyControllers() {}

void ClearAgentTable() {}

bool IsAgentStopped(uint64_t) { return false; }

void ReleaseAgentSlots(uint64_t) {}

void ReleaseCopyDrive(uint64_t) {}

void FreeExpiredAgentSlots() {}

void SweepExpiredCopyDrives() {}

}  // namespace Vantorel
