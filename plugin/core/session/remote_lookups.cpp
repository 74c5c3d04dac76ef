// Lookups that every feature uses: game entities by id, the local player, the teleportation
// facility, and the registry's answers about remote entities.
#include <mutex>

#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/script_method.h"
#include "plugin/core/dispatch/server_text.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

// Called every frame: each found once, not by name at every call.
constinit ScriptMethod getEntity("GetEntity");

}  // namespace

// Finds the entity system through a script call and remembers it for the game thread. Other
// threads neither read nor write the two remembered members here, so these need no lock; they pay
// for the script call each time.
Engine::Handle<Engine::IScriptable> NetworkGameSystem::DynamicEntitySystem() {
    Engine::ScriptGameInstance game{Engine::CurrentGameInstance()};
    bool gameThread = IsGameThread();
    // The remembered system counts only for the game instance it came from. If the instance has
    // changed, or Lock finds the system gone, the lookup below runs again.
    if (gameThread && game.instance && game.instance == entitySystemGame_) {
        if (Engine::Handle<Engine::IScriptable> known = entitySystem_.Lock()) return known;
    }
    Engine::Handle<Engine::IScriptable> entitySystem;
    // The argument refers to the local handle, so the script call writes its result there.
    Engine::ScriptArgument systemResult = Engine::Arg(entitySystem);
    Engine::ScriptArgument gameArgument[] = {Engine::Arg(game)};
    if (!CallScriptStatic("ScriptGameInstance", "GetDynamicEntitySystem", &systemResult, gameArgument)) return {};
    if (gameThread && entitySystem) {
        entitySystem_ = entitySystem;
        entitySystemGame_ = game.instance;
    }
    return entitySystem;
}

// A returned optional holds a handle that is not empty. `quiet` silences only the warning about a
// missing entity, not the one about a missing entity system.
std::optional<Engine::Handle<Engine::IScriptable>> NetworkGameSystem::GetEntityById(Engine::EntityID id, bool quiet) {
    Engine::Handle<Engine::IScriptable> entitySystem = DynamicEntitySystem();
    if (!entitySystem) {
        Log::Warning("Getting the dynamic entity system failed");
        return std::nullopt;
    }
    Engine::Handle<Engine::IScriptable> entity;
    Engine::ScriptArgument entityResult = Engine::Arg(entity);
    getEntity.CallWith(entitySystem.Get(), &entityResult, id);
    if (entity) return entity;
    if (!quiet) Log::Warning("Failed to get the entity (%llu) by id", static_cast<unsigned long long>(id.hash));
    return std::nullopt;
}

void NetworkGameSystem::ForgetRemoteEntity(Engine::EntityID entity) {
    {
        // The lock covers the erase alone. The steps after it call into other code, which may use
        // lookups such as IsRemoteEntity that take the same lock.
        std::unique_lock lock(registry.srwLock);
        registry.remoteEntities.erase(entity);
    }
    features_->ForgetRemoteCar(*this, entity);
    // Only forgetting the driven car clears the mount; id 0 then means that there is none.
    if (drivenWorldCar == entity) {
        mountedVehicle.Reset();
        drivenWorldCar = Engine::EntityID{0};
    }
    // Erasing by key does nothing where the entity has no entry, so the caller need not know which
    // of these tables hold it.
    timedMoves.erase(entity);
    vehicleMoves.erase(entity);
    pendingEquipment.erase(entity);
    aiCommands.erase(entity);
    copyActionHold.erase(entity);
    layerPause.erase(entity);
}

// The table is keyed by network id, so this direction walks through the entries until one matches,
// under a shared lock that lets other readers go on.
std::optional<uint64_t> NetworkGameSystem::FindRemoteNetId(Engine::EntityID entity) {
    std::shared_lock lock(registry.srwLock);
    for (const auto& [netId, spawned] : registry.entityByNetId) {
        if (spawned == entity) return netId;
    }
    return std::nullopt;
}

bool NetworkGameSystem::IsRemoteEntity(Engine::EntityID entity) {
    std::shared_lock lock(registry.srwLock);
    return registry.remoteEntities.contains(entity);
}

std::optional<Engine::EntityID> NetworkGameSystem::FindRemoteEntity(uint64_t netId) {
    std::shared_lock lock(registry.srwLock);
    auto found = registry.entityByNetId.find(netId);
    if (found == registry.entityByNetId.end()) return std::nullopt;
    // The id is copied out, so it stays valid after the lock is gone, even if the entry is erased.
    return found->second;
}

// An id without a spawned entity gives entity id 0 instead of an empty optional, so callers have
// to test for 0.
Engine::EntityID NetworkGameSystem::ResolveRemoteEntity(const Engine::String& networkedId) {
    return FindRemoteEntity(ServerText::ReadDecimalId(networkedId)).value_or(Engine::EntityID{0});
}

// Only the class is kept between calls; the system and the player are asked for each time, so a
// change of game or of controlled object shows at the next call. The handle is empty while the
// class or the game instance is missing.
Engine::Handle<Engine::IScriptable> GetLocalPlayerObject() {
    static std::atomic<Engine::Class*> playerSystemType{nullptr};
    Engine::Class* type = LookUpClassOnce(playerSystemType, "cpPlayerSystem");
    Engine::GameInstance* instance = Engine::CurrentGameInstance();
    if (!type || !instance) return {};
    Engine::Handle<Engine::IGameSystem> playerSystem = instance->GetSystem(type);
    Engine::Handle<Engine::IScriptable> player;
    Engine::ScriptArgument result = Engine::Arg(player);
    CallScriptMethodWith(playerSystem.Get(), "GetLocalPlayerControlledGameObject", &result);
    return player;
}

// Works like the player lookup: the class is remembered, the facility is fetched from the current
// game instance at each call, and an empty handle comes back when either is missing.
Engine::Handle<Engine::IScriptable> GetTeleportationFacility() {
    static std::atomic<Engine::Class*> type{nullptr};
    Engine::Class* facilityType = LookUpClassOnce(type, "gameTeleportationFacility");
    Engine::GameInstance* instance = Engine::CurrentGameInstance();
    if (!facilityType || !instance) return {};
    return instance->GetSystem(facilityType);
}

}  // namespace Vantorel
