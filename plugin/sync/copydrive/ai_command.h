#pragma once
// A copy's AI command, the one the scripts gave it last (NetworkGameSystem::aiCommands): the
// teleport that gives it one, and the stop that ends it, for the AI mover, the copy drive and the
// registry's timed moves alike. Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "plugin/sync/copydrive/remote_player_record.h"

namespace Vantorel {

class NetworkGameSystem;

// Puts the copy at the position through the scripts' "TeleportPuppet" (its AI command becomes
// the copy's) and the teleportation facility; a missing entity is logged.
void TeleportRemotePuppet(NetworkGameSystem& system, Engine::IScriptable* entity, Engine::Vector4 position, float yaw);

// Stops the copy's current AI command (the copy drive does so when it takes a copy over).
void StopCopyCommand(NetworkGameSystem& system, RemotePlayerRecord& record,
                     const Engine::Handle<Engine::IScriptable>& entity, uint64_t entityId);

}  // namespace Vantorel
