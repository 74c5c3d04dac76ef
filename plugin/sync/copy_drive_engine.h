#pragma once
// The copy drive's engine scheme: remote copies under the plug-in's own move controller, and
// their retired AI agents.
#include <cstdint>

namespace Vantorel {

// Each attaches its detours once at load and says whether they are attached.
bool AttachLocomotionProbeHook();
bool AttachLocomotionDiagHooks();
bool AttachCopyDriveAiHooks();

// Game stop and world detach: every copy leaves the plug-in's controller, the controllers and
// the agent slots are released.
void ReleaseAllCopyDrives();
void SweepCopyControllers();
void ClearAgentTable();

// One copy (by network id): whether its retired AI agent was stopped (the copy must then be
// spawned again to move), and giving up its agent slots and its controller.
bool IsAgentStopped(uint64_t netId);
void ReleaseAgentSlots(uint64_t netId);
void ReleaseCopyDrive(uint64_t netId);

// Housekeeping: slots whose entity is gone (every tick), controllers whose entity is gone
// (every 2 s).
void FreeExpiredAgentSlots();
void SweepExpiredCopyDrives();

}  // namespace Vantorel
