#pragma once
// The game streams entities in and out on its worker threads, so that their "OnGameAttached" and
// "OnDetach" (game_methods.h), and what their devices do meanwhile, may run off the game thread. The stand-in raises a game method on
// a worker of its own and waits for it: the scripts see the call from another thread, while the
// game thread does nothing else meanwhile.
#include <span>

#include "platform/engine/game_methods.h"

namespace Engine {

// As RaiseGameMethod and RaiseMethodByName, on a worker thread; each returns once the method ran there.
bool RaiseGameMethodOnWorker(GameMethod method, IScriptable* object, std::span<const ScriptArgument> arguments = {});
bool RaiseMethodByNameOnWorker(IScriptable* object, CName method, std::span<const ScriptArgument> arguments = {});

}  // namespace Engine
