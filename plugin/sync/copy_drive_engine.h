#pragma once
// The copy drive's engine scheme: remote copies under the plug-in's own move controller.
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

}  // namespace Vantorel
