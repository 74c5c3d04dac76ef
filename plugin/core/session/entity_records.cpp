// The records that keep the remote-entity registry and the remote copies up to date: spawns,
// teleports, removals, equipment, vehicle moves, shots, health and transform batches; and the
// kinds whose bytes belong to other owners (voice, packages, script events).
#include <variant>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/dispatch/dispatch_targets.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/core/wire/transform_batch.h"

namespace Vantorel {
namespace {

namespace Records = Wire::ClientBound;

// A vehicle further than this from where the record puts it jumps there instead of moving.
constexpr float kVehicleTeleportDistanceSquared = 900;  // 30 m

// Joins several lambdas into one object whose call operator is picked by argument type, as
// std::visit needs. None of the handlers in Carry is generic, so a new alternative in the message
// variant does not compile until it gets a handler.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;  // clang 14 deduces no aggregates

Wire::Vec3 AsVec3(const Engine::Vector4& v) { return {v.X, v.Y, v.Z}; }

Engine::Quaternion AsQuaternion(const Records::Quat& q) { return {q.x, q.y, q.z, q.w}; }

// The wire and the engine name the same four parts differently: x, y, z, w there are i, j, k, r
// here, in this order.
Records::Quat AsQuat(const Engine::Quaternion& q) { return {q.i, q.j, q.k, q.r}; }

// Lets the game's own script function do the conversion, so the yaw follows the engine's
// convention. The result is written into angles, which starts at zero: a call that writes nothing
// gives a yaw of 0.
float YawOf(const Engine::Quaternion& orientation) {
    Engine::Quaternion q = orientation;
    Engine::EulerAngles angles{0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(angles);
    Engine::ScriptArgument argument[] = {Engine::Arg(q)};
    CallScriptGlobal("ToEulerAngles", &result, argument);
    return angles.Yaw;
}

// Works without the square root, so callers compare against a squared limit. The engine vector's W
// takes no part.
float DistanceSquared(const Engine::Vector4& a, const Wire::Vec3& b) {
    float dx = a.X - b.x, dy = a.Y - b.y, dz = a.Z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Hands each decoded message to its handler. The first four alternatives carry nothing that could
// be applied and are passed over on purpose. The last three go straight to the dispatch targets,
// without touching the registry or any other session state.
void NetworkGameSystem::Carry(const Wire::ClientBoundMessage& received) {
    DispatchTargets& targets = Targets();
    std::visit(Overloaded{
                   [](const Wire::ShortMessage&) {},
                   [](const Wire::UnknownKind&) {},
                   [](const Wire::FaultyRecord&) {},
                   [](const Wire::EmptyPayload&) {},
                   [this](const Records::AuthResultClientBound& r) { HandleLoginResult(r.result, r.serverVersion); },
                   [this](const Records::SpawnEntity& r) { Spawn(r); },
                   [this](const Records::TeleportEntity& r) { Teleport(r); },
                   [this](const Records::DestroyEntity& r) { Destroy(r); },
                   [this](const Records::EquipItemEntity& r) { Equip(r); },
                   [this](const Records::VehicleTransformEntity& r) { MoveVehicle(r); },
                   [this](const Records::EntityShoot& r) { Shoot(r); },
                   [this](const Records::EntityHealth& r) { ApplyHealth(r); },
                   [this](const Records::LocalPlayerHealth& r) { ApplyLocalHealth(r); },
                   [this](const Records::EntityTransformBatch& r) { ApplyTransformBatch(r.payload); },
                   [this](const Records::CharacterText& r) { HandleCharacterText(r.text); },
                   [this](const Records::SyncText& r) { HandleSyncText(r.text); },
                   [&targets](const Records::VoiceFrame& r) { targets.ReceiveVoice(r.speaker, r.flags, r.sequence, r.opus); },
                   [&targets](const Records::PackageData& r) { targets.ReceivePackageData(r.bytes); },
                   [&targets](const Records::ScriptEvent& r) { targets.ReceiveScriptEvent(r.bytes); },
               },
               received);
}

// Goes from the network id to the entity id of the local copy and from there to the object. An
// empty result covers both an id that has no copy and a copy the engine does not return, so
// callers can simply skip the record.
std::optional<Engine::Handle<Engine::IScriptable>> NetworkGameSystem::ResolveNetId(uint64_t netId) {
    auto found = registry.byNetId.find(netId);
    if (found == registry.byNetId.end()) return std::nullopt;
    return GetEntityById(found->second, false);
}

void NetworkGameSystem::Spawn(const Records::SpawnEntity& record) {
    // Only the registry entry is written here; no object is made. A repeated spawn for the same id
    // lands on the existing entry and renews record and position, while its equipment fields stay.
    RemoteEntityInfo& info = registry.known[record.netId];
    info.record = record.record;
    info.x = record.position.x;
    info.y = record.position.y;
    info.z = record.position.z;
    // The next tick's render-set pass gives the new entity its copy.
    renderSetTimer = 0.5f;
}

// Despite its name this normally stores a timed move from the current place to the new one. Only a
// copy that still stands at the exact origin is put there directly.
void NetworkGameSystem::Teleport(const Records::TeleportEntity& record) {
    auto found = registry.byNetId.find(record.netId);
    if (found == registry.byNetId.end()) {
        Log::Warning("Entity Teleport packet for unknown networkedEntityId %llu. Map size %d",
                     static_cast<unsigned long long>(record.netId), static_cast<int>(registry.byNetId.size()));
        return;
    }
    Engine::EntityID entityId = found->second;
    std::optional<Engine::Handle<Engine::IScriptable>> entity = GetEntityById(entityId, false);
    if (!entity) {
        Log::Info("Skipping TeleportEntity");
        return;
    }
    float oldYaw = YawOf(GetEntityWorldOrientation(entity->Get()));
    Engine::Vector4 old = GetEntityWorldPosition(entity->Get());
    const Wire::Vec3& to = record.position;
    // A copy at exactly (0, 0, 0) has not been placed yet. A timed move from there would drag it
    // across the whole map, so it jumps to its target instead.
    if (old.X == 0 && old.Y == 0 && old.Z == 0) {
        Log::Warning("Server Bug: Teleport Entity without the teleport flag for a fresh spawned entity");
        Targets().TeleportRemotePuppet(*this, entity->Get(), {to.x, to.y, to.z, 1}, record.yaw);
        return;
    }
    Log::Trace("New Interpolation Data (entity %llu): yaw %f -> %f, position: (%f, %f, %f) -> (%f, %f, %f)",
               static_cast<unsigned long long>(record.netId), oldYaw, record.yaw, old.X, old.Y, old.Z, to.x, to.y, to.z);
    // A running AI command would go on steering the same puppet, so it is stopped before the timed
    // move is stored.
    auto command = aiCommands.find(entityId);
    if (command != aiCommands.end()) {
        Engine::Handle<Engine::IScriptable> puppet = *entity;
        Engine::Handle<Engine::IScriptable> running = command->second;
        CallScriptMethodWith(this, "StopAICommand", nullptr, puppet, running);
    }
    // Replaces a move still under way. The new one starts from where the puppet stands now, not
    // from the old target, so there is no jump between the two.
    timedMoves[entityId] = TimedMove{AsVec3(old), to, oldYaw, record.yaw, 0.1f, 0};
}

// Removes all state kept under the network id first, then the local copy if there is one. An
// entity can be known without having a copy, so the first part must not depend on the registry
// lookup below.
void NetworkGameSystem::Destroy(const Records::DestroyEntity& record) {
    uint64_t netId = record.netId;
    registry.known.erase(netId);
    mountedPuppets.erase(netId);
    mountedRemotes.erase(netId);
    downedPuppets.erase(netId);
    remoteProfiles.erase(netId);
    trafficCars.erase(netId);
    crouchSent.erase(netId);
    ownerEpochs.erase(netId);
    auto found = registry.byNetId.find(netId);
    if (found == registry.byNetId.end()) return;
    // Taken by value: the calls below remove the copy from the registry, after which the iterator
    // can no longer be relied on, and the last step still needs the id.
    Engine::EntityID entityId = found->second;
    Targets().ForgetRemoteCopy(*this, netId);
    // A failed destroy is only logged. The bookkeeping below runs either way, so the network id
    // does not stay tied to an entity the server has removed.
    if (!CallScriptMethodWith(this, "DestroyTransientEntity", nullptr, entityId)) {
        Log::Warning("Failed to destroy entity!");
    }
    Targets().RemoveRemoteEntity(*this, netId);
    ForgetRemoteEntity(entityId);
}

// Stores the record in two places. The known entry remembers it whether or not a copy exists,
// together with the time and whether a weapon is out; the pending list is filled only for an
// existing copy, where a newer record replaces one still waiting.
void NetworkGameSystem::Equip(const Records::EquipItemEntity& record) {
    auto info = registry.known.find(record.netId);
    if (info != registry.known.end()) {
        info->second.equipment = record;
        info->second.armed = record.unequip ? 0 : 1;
        info->second.equipTime = sessionTime;
    }
    auto found = registry.byNetId.find(record.netId);
    if (found != registry.byNetId.end()) pendingEquipment[found->second] = record;
}

// Chooses between a jump and a timed move by distance. At 40 m the squared distance is 1600, above
// 900, and the vehicle jumps; at 20 m it is 400 and the vehicle moves. Exactly 30 m still counts
// as a move.
void NetworkGameSystem::MoveVehicle(const Records::VehicleTransformEntity& record) {
    auto found = registry.byNetId.find(record.netId);
    if (found == registry.byNetId.end()) return;
    std::optional<Engine::Handle<Engine::IScriptable>> entity = GetEntityById(found->second, false);
    if (!entity) return;
    Engine::Vector4 current = GetEntityWorldPosition(entity->Get());
    if (DistanceSquared(current, record.position) > kVehicleTeleportDistanceSquared) {
        // A move left in the list would pull the vehicle back to its old path after the jump.
        vehicleMoves.erase(found->second);
        Engine::Handle<Engine::IScriptable> vehicle = *entity;
        Engine::Vector4 to{record.position.x, record.position.y, record.position.z, 1};
        Engine::Quaternion orientation = AsQuaternion(record.orientation);
        CallScriptMethodWith(this, "TeleportVehicle", nullptr, vehicle, to, orientation);
        return;
    }
    Records::Quat from = AsQuat(GetEntityWorldOrientation(entity->Get()));
    vehicleMoves[found->second] = VehicleTimedMove{AsVec3(current), record.position, from, record.orientation, 0.1f, 0};
}

// The shot is only played on the shooter's copy; without a copy there is nothing to show and the
// record is dropped.
void NetworkGameSystem::Shoot(const Records::EntityShoot& record) {
    std::optional<Engine::Handle<Engine::IScriptable>> shooter = ResolveNetId(record.shooter);
    if (!shooter) return;
    CallScriptMethodWith(this, "RemoteShoot", nullptr, *shooter);
}

void NetworkGameSystem::ApplyHealth(const Records::EntityHealth& record) {
    auto found = registry.byNetId.find(record.netId);
    // This lookup goes through the same map, so a result here means that found points at an entry
    // and may be dereferenced below.
    std::optional<Engine::Handle<Engine::IScriptable>> entity = ResolveNetId(record.netId);
    if (!entity) return;
    if (record.dead) {
        timedMoves.erase(found->second);
        // Marks the copy for the later record that reports it alive. The erase in the other branch
        // returns 1 for the first such record and 0 for those after it, so one death queues one
        // respawn however many health records follow.
        downedPuppets.insert(record.netId);
    } else if (downedPuppets.erase(record.netId) > 0) {
        // Up again: the copy tick respawns its copy.
        respawnList.push_back(record.netId);
    }
    float health = record.health, maxHealth = record.maxHealth;
    bool dead = record.dead;
    CallScriptMethodWith(this, "ApplyRemoteHealth", nullptr, *entity, health, maxHealth, dead);
}

// Concerns the player's own character, so no network id is looked up and the script finds its
// target itself.
void NetworkGameSystem::ApplyLocalHealth(const Records::LocalPlayerHealth& record) {
    Log::Info("Health %f/%f (damage %f, dead %d, respawned %d)", record.health, record.maxHealth, record.damage,
              record.dead ? 1 : 0, record.respawned ? 1 : 0);
    float health = record.health, maxHealth = record.maxHealth, damage = record.damage;
    bool dead = record.dead, respawned = record.respawned;
    CallScriptMethodWith(this, "ApplyLocalHealth", nullptr, health, maxHealth, damage, dead, respawned);
}

void NetworkGameSystem::ApplyTransformBatch(std::span<const uint8_t> payload) {
    // The clock stamp comes first, even from a batch whose entries turn out faulty.
    if (payload.size() >= 4) {
        // Reads the stamp with the lowest byte first: 10 27 00 00 in hex gives 0x2710, which is
        // 10000. Each byte is widened to unsigned before the shift, because a top byte of 0x80 or
        // more would not fit a signed int.
        uint32_t stamp = static_cast<uint32_t>(payload[0]) | static_cast<uint32_t>(payload[1]) << 8 |
                         static_cast<uint32_t>(payload[2]) << 16 | static_cast<uint32_t>(payload[3]) << 24;
        Targets().UpdateBatchTimeBase(*this, stamp);
    }
    Wire::TransformBatch batch;
    // The whole batch is decoded before the first entry is applied, so a fault near the end leaves
    // no entity moved by the entries before it.
    if (!Wire::DecodeTransformBatch(payload, batch)) {
        Log::Error("Faulty packet: EntityTransformBatch");
        return;
    }
    for (const Wire::TransformEntry& entry : batch.Entries()) Targets().ApplyTransformEntry(*this, entry);
}

}  // namespace Vantorel
