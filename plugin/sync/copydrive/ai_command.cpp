/*
 * Teleports a copy through the scripts and keeps the AI command they return, so that it can be
 * stopped later. Both functions share the system's command map, keyed by entity id: a teleport
 * replaces the entry, a stop removes it.
 */
#include "plugin/sync/copydrive/ai_command.h"

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

}  // namespace

void TeleportRemotePuppet(NetworkGameSystem& system, Engine::IScriptable* entity, Engine::Vector4 position, float yaw) {
    if (!entity) {
        Log::Warning("Cannot SetEntityPosition, because the entity hasn't been found");
        return;
    }
    Handle puppet(entity);
    Handle command;
    Engine::ScriptArgument result = Engine::Arg(command);
    CallScriptMethodWith(&system, "TeleportPuppet", &result, puppet, position, yaw);
    // A call that yields no command leaves a null handle here, which StopCopyCommand erases
    // without calling the scripts.
    system.aiCommands[GetEntityIdOf(entity)] = command;
    Handle facility = GetTeleportationFacility();
    Engine::EulerAngles angles{0, 0, yaw};
    if (!facility || !CallScriptMethodWith(facility.Get(), "Teleport", nullptr, puppet, position, angles)) {
        Log::Warning("Failed to teleport");
    }
}

void StopCopyCommand(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, uint64_t entityId) {
    auto found = system.aiCommands.find(Engine::EntityID{entityId});
    if (found != system.aiCommands.end()) {
        Handle puppet = entity;
        Handle command = found->second;
        if (command) CallScriptMethodWith(&system, "StopAICommand", nullptr, puppet, command);
        system.aiCommands.erase(found);
    }
    // Cleared even when no command was found, so the record never keeps a move that has been
    // stopped.
    r.moveActive = false;
}

}  // namespace Vantorel
