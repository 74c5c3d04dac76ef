#pragma once
// The copy drive's diagnostic tables and probes.
#include <cstdint>
#include <string>

#include "platform/engine/handle.h"

namespace Engine {
class Class;
}

namespace Vantorel {

// Where the copy drive's tables go from now on (a Windows folder text ending with its
// separator); the plug-in's folder when empty. An open table is closed.
void SetCopyDriveTableFolder(const std::string& folder);
std::string CopyDriveTableFolder();
// Whether the send-block probe records (the option copydrive_probe).
void SetProbeActive(bool active);
// The local player's locomotion rows (with the option locomotion_diag), with its move flags.
void WriteLocoDiag(double sessionTime, const Engine::Handle<Engine::IScriptable>& player, int32_t moveFlags);
// The probe's pending rows into vantorel_loco.csv.
void WriteLocoCsv(double sessionTime);

// Starts a fresh watch of the features the engine applies to the entity's animation controller
// (none for a null entity or without the diagnostic detours); the table is cleared either way.
// True when a controller is watched.
bool WatchFeaturesOf(const Engine::Handle<Engine::IScriptable>& entity);
// "name (type) xN, first three numbers ... -> ..., changed N times, time T" per watched feature
// ("nothing" for none); clears the table.
std::string SummariseWatchedFeatures();

// Whether the engine's locomotion feature has its fields where the full fill writes them; logs
// each field that differs. Game thread.
bool CheckLocomotionFeatureLayout();
// The same check of a given class (null: not in RTTI).
bool CheckLocomotionFeatureLayoutOf(const Engine::Class* feature);

}  // namespace Vantorel
