#pragma once
// The bundle's scripts in the script machine without the plug-in, for tests and benchmarks: the
// plug-in's network game system is a stand-in class under the name it registers, whose option
// reader answers the knobs set here (else the caller's fallback); every other native of the
// plug-in records in the machine and answers what its user programs.
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/scriptvm/machine.h"

namespace ScriptFace {

// Once per process (later calls do nothing): the class, its option reader and the game
// instance's accessor GetNetworkGameSystem.
void RegisterNetworkStandIn();

// The machine's options: the engine's declarations, the plug-in's natives recording.
ScriptVM::MachineOptions BundleMachineOptions();

// The bundle's script files (both script folders), named below bundle/cyber, without those named
// in `without` (relative to the VantorelMP folder), in path order.
std::vector<ScriptVM::SourceFile> BundleScriptFiles(const std::vector<std::string>& without = {});
// The .reds files of `folder` (relative to the source tree), named below its parent.
std::vector<ScriptVM::SourceFile> ScriptFilesIn(const std::string& folder);

// A knob of the plug-in's options; absent knobs answer the caller's fallback.
void SetKnob(const std::string& key, float value);
void ClearKnobs();

// The plug-in's system for the current game instance; GameInstance.GetNetworkGameSystem finds
// it until ForgetNetworkSystem (or SetNetworkPresent(false)).
Engine::Handle<Engine::IScriptable> CreateNetworkSystem();
void SetNetworkPresent(bool present);
void ForgetNetworkSystem();

}  // namespace ScriptFace
