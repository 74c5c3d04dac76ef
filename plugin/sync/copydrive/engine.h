#pragma once
// The copy drive's engine scheme: remote copies (and the local double) under the plug-in's own
// move controller, which the engine steps on its threads, and their retired AI agents. The
// engine's functions are found by address id and checked against the game build once per
// process; a mismatch keeps the scheme off and copies keep walking by their AI. Controllers are
// never freed: one the engine gave back is parked and reused after 5 s, one it kept stays
// allocated. Game thread, except where noted.
#include <cstdint>
#include <mutex>

#include "platform/engine/handle.h"
#include "plugin/sync/copydrive/controller.h"

namespace Vantorel {

enum EngageResult : uint8_t {
    kEngaged = 0,
    kEngineUnavailable = 1,
    kEntityNotAttached = 2,
    kNoMoveComponent = 3,
    kMoveComponentInactive = 4,
    kEngineKeptAnother = 5,
};
const char* EngageResultText(uint8_t result);

// Resolves and checks the engine's functions on the first call (and logs the outcome); the
// kept answer afterwards.
bool CopyDriveEngineReady();

// Puts the copy under a controller of ours; kEngaged also when it already is.
uint8_t EngageCopyDrive(uint64_t netId, const Engine::Handle<Engine::IScriptable>& entity);
// The engine took the controller and still holds it.
bool IsCopyDriveEngaged(uint64_t netId);

struct CopyDriveStats {
    uint32_t moveSteps = 0, animSteps = 0;
    uint32_t moveThread = 0, animThread = 0;
    float lastStepLength = 0, gap = 0;
    bool driverBound = false;
};
// False when the copy has no controller.
bool ReadCopyDriveStats(uint64_t netId, CopyDriveStats& stats);
// The copy drive mutex, for work on a controller found by FindCopyController.
std::unique_lock<std::recursive_mutex> LockCopyDrives();
// The copy's controller; null when it has none. The caller holds LockCopyDrives.
CopyController* FindCopyController(uint64_t netId);
// Hands the copy's controller a new state; false when it has none.
bool WriteCopyDrive(uint64_t netId, const CopyDriveState& state);
// The clip's length in seconds for the copy's animation; 0 when unknown.
float CopyClipLength(uint64_t netId, const char* clip);

// Each attaches its detours once at load and says whether they are attached. The diagnostic hooks
// stand on the probe: without it they are not attached.
bool AttachLocomotionProbeHook();
bool AttachLocomotionDiagHooks();
bool AttachCopyDriveAiHooks();

// Game stop and world detach: every copy leaves the plug-in's controller, the controllers and
// the agent slots are released.
void ReleaseAllCopyDrives();
void SweepCopyControllers();
void ClearAgentTable();

// Lists the copy's AI agent for retirement: its tree is stopped at its next update and it is not
// updated again while listed. False without the hooks, an agent or a free slot (of 256).
bool RetireCopyAgent(uint64_t netId, const Engine::Handle<Engine::IScriptable>& entity);
bool IsAgentListed(uint64_t netId);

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
