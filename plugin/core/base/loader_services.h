#pragma once
// The loader's services as the plug-in uses them: its logger (every line of the plug-in), the
// game-state registry, the detour service and the script reload notice. The loader interface and
// the plug-in's handle are kept at load before anything else and never change afterwards.
#include "platform/loader/loader.h"

namespace Vantorel {

// Keeps the interface and routes the plug-in's log to the loader's logger.
void KeepLoaderInterface(Loader::PluginHandle handle, const Loader::Sdk* sdk);

// Adds callbacks for a game state; false when the loader refuses them or is not there.
bool AddGameStateCallbacks(Loader::GameStateType state, const Loader::GameState& callbacks);

// Attaches a detour; *original then calls the displaced code. False when refused.
bool AttachDetour(void* target, void* detour, void** original);
bool DetachDetour(void* target);

// The loader calls `onReloaded` after each reload of the game's scripts; false when it cannot
// tell of reloads or is not there.
bool AddScriptReloadCallback(void (*onReloaded)());

}  // namespace Vantorel
