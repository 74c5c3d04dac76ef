/*
 * Moves what the server reports about remote players and cars into the state the game-thread tick
 * works from. A transform entry first refreshes the position kept for its id, then goes either
 * into a player's snapshot history or into the state of a car that has a game entity. Two tick
 * steps work off queued timed moves and equipment, each leaving an item in its map until it is
 * finished. The script natives below them begin by reposting themselves when called from another
 * thread, so their bodies change the shared maps of NetworkGameSystem only on the game thread.
 */
#include "plugin/sync/remoteworld/registry.h"

#include <algorithm>
#include <mutex>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/dispatch/server_text.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/posted_call.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/ai_command.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/local_double.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "plugin/sync/vehicles/world_vehicles.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

// Compared with a squared distance, which saves the root: 30 * 30 = 900.
constexpr float kCarJumpDistanceSquared = 900;  // 30 m
constexpr float kHoldLimit = 3;                 // s

std::optional<Engine::EntityID> EntityOfNetId(NetworkGameSystem& system, uint64_t netId) {
    auto found = system.registry.byNetId.find(netId);
    if (found == system.registry.byNetId.end()) return std::nullopt;
    return found->second;
}

PlayerSnapshot PlayerSnapshotOf(const Wire::TransformEntry& e, double time) {
    PlayerSnapshot s;
    s.time = time;
    s.x = e.x;
    s.y = e.y;
    s.z = e.z;
    s.vx = e.vx;
    s.vy = e.vy;
    s.vz = e.vz;
    s.yaw = e.yaw;
    // Without a sent aim the copy looks level and straight ahead, along its body's yaw.
    s.aimPitch = e.aimSent ? e.aimPitch : 0;
    s.aimYaw = e.aimSent ? e.aimYaw : e.yaw;
    s.crouch = e.crouch;
    s.velocitySent = e.velocitySent;
    s.gaitSent = e.gaitSent;
    s.vertical = e.vertical;
    s.gait = e.gait;
    return s;
}

void ApplyPlayerEntry(NetworkGameSystem& system, const Wire::TransformEntry& entry, uint64_t netId) {
    SyncState& sync = SyncOf(system);
    double time = EntryServerTime(sync.clock, entry.time);
    // The index operator makes the player's record on the first entry. Push gets the entry's time
    // and the present server time on the same clock, so the two can be compared.
    sync.players[netId].history.Push(PlayerSnapshotOf(entry, time), entry.interval, ServerNow(sync.clock));
}

void ApplyCarEntry(NetworkGameSystem& system, const Wire::TransformEntry& entry, uint64_t netId) {
    std::optional<Engine::EntityID> car = EntityOfNetId(system, netId);
    // A car driven here or leased keeps its local motion. Returning before the vehicle map is
    // touched also means that such a car gets no state record from this entry.
    if (!car || *car == system.drivenWorldCar || IsLeasedCar(system, *car)) return;
    std::optional<Handle> entity = system.GetEntityById(*car, true);
    if (!entity) return;
    Engine::Vector4 current = GetEntityWorldPosition(entity->Get());
    SyncState& sync = SyncOf(system);
    // Car states are keyed by game entity, not by network id, so they have to be erased together
    // with that entity; RemoveRemoteEntity does so.
    RemoteVehicleState& state = sync.vehicles[*car];
    ErasePendingCarPlacement(system, *car);
    state.jumpCheck = Options().vehicles_v2;
    // Worked out once, so that a teleport and the snapshot below carry the same orientation.
    Engine::Quaternion orientation =
        VehicleSnapshotBuffer::ReceivedOrientation(state, {entry.qx, entry.qy, entry.qz, entry.qw});
    float dx = current.X - entry.x, dy = current.Y - entry.y, dz = current.Z - entry.z;
    // Without jumpCheck a distant car is placed at once instead of sliding there. From x = 0 to x
    // = 31 the square is 961, above 900, so it jumps; at exactly 30 m it does not. The old
    // snapshots and following records go first, since they lead from the place the car has just
    // left.
    if (!state.jumpCheck && dx * dx + dy * dy + dz * dz > kCarJumpDistanceSquared) {
        state.history.clear();
        state.arrival.ready = false;
        state.settled = false;
        ForgetCarFollowing(system, *car);
        Handle vehicle = *entity;
        Engine::Vector4 position{entry.x, entry.y, entry.z, 1};
        CallScriptMethodWith(&system, "TeleportVehicle", nullptr, vehicle, position, orientation);
    }
    VehicleSnapshot s;
    s.time = EntryServerTime(sync.clock, entry.time);
    s.x = entry.x;
    s.y = entry.y;
    s.z = entry.z;
    s.orientation = orientation;
    s.vx = entry.vx;
    s.vy = entry.vy;
    s.vz = entry.vz;
    s.steer = entry.steer;
    s.throttle = entry.throttle;
    s.brake = entry.brake;
    s.rpm = entry.rpm;
    // Bounds the sender's interval: 0 becomes 0.02 and 5 becomes 1.
    state.interval = std::clamp(static_cast<double>(entry.interval), 0.02, 1.0);
    VehicleSnapshotBuffer::Insert(state, s, ServerNow(sync.clock));
}

// The yaw of a timed move after share e of it, turning the shorter way.
float TimedYaw(const TimedMove& move, float e) {
    // d is the turn upwards and l the turn downwards, each brought into 0 to 360 by at most one
    // added turn, so the two yaws must lie less than a full turn apart. From 350 to 10, d is 20
    // and l is 340: the yaw climbs from 350 to 370 and is not wrapped back to 10. At exactly 180
    // apart it turns downwards.
    float d = move.toYaw - move.fromYaw;
    float l = move.fromYaw - move.toYaw;
    if (d < 0) d += 360;
    if (l < 0) l += 360;
    return move.fromYaw + e * (d < l ? d : -l);
}

Engine::Vector4 ScriptPoint(float x, float y, float z) {
    Engine::Vector3 point{x, y, z};
    // Filled in beforehand, so a script call that writes no result still leaves the right point to
    // return.
    Engine::Vector4 made{x, y, z, 1};
    Engine::ScriptArgument result = Engine::Arg(made);
    Engine::ScriptArgument argument[] = {Engine::Arg(point)};
    CallScriptStatic("Vector4", "Vector3To4", &result, argument);
    return made;
}

}  // namespace

bool ForgetRemoteCopy(NetworkGameSystem&, uint64_t netId) {
    // Asked before the slots are released, so the answer describes the agent as it was while
    // driven.
    bool stopped = IsAgentStopped(netId);
    ReleaseAgentSlots(netId);
    ReleaseCopyDrive(netId);
    return stopped;
}

// Handles the two maps separately, so entityByNetId is cleaned even when byNetId holds nothing for
// the id. It does not update remoteEntities itself; RespawnRemote follows it with
// ForgetRemoteEntity for that.
void RemoveRemoteEntity(NetworkGameSystem& system, uint64_t netId) {
    RemoteEntityRegistry& registry = system.registry;
    auto found = registry.byNetId.find(netId);
    if (found != registry.byNetId.end()) {
        // The car leaves the vehicle map here, so the frame's walk over it never drops its records.
        SyncOf(system).vehicles.erase(found->second);
        ForgetCarFollowing(system, found->second);
        // Comes last, because the lines above still read the entity id through this iterator.
        registry.byNetId.erase(found);
    }
    std::unique_lock lock(registry.srwLock);
    registry.entityByNetId.erase(netId);
}

void ApplyTransformEntry(NetworkGameSystem& system, const Wire::TransformEntry& entry) {
    uint64_t netId = entry.netId;
    auto known = system.registry.known.find(netId);
    if (known == system.registry.known.end()) return;
    RemoteEntityInfo& info = known->second;
    // Stored even when the remote has no game entity, because the render set ranks remotes by this
    // position and spawns them at it.
    info.x = entry.x;
    info.y = entry.y;
    info.z = entry.z;
    info.yaw = entry.yaw;
    info.isVehicle = entry.isVehicle;
    if (entry.isVehicle) {
        ApplyCarEntry(system, entry, netId);
        return;
    }
    ApplyPlayerEntry(system, entry, netId);
}

void UpdatePuppetInterpolation(NetworkGameSystem& system, float dt) {
    for (auto move = system.timedMoves.begin(); move != system.timedMoves.end();) {
        TimedMove& m = move->second;
        m.elapsed += dt;
        float e = std::min(m.elapsed / m.duration, 1.0f);
        // Each step is computed from the fixed start point, not from the last position, so errors
        // do not add up over the ticks. With a duration of 0.1 and a dt of 0.025, e runs 0.25,
        // 0.5, 0.75, 1.
        Engine::Vector4 position = ScriptPoint(m.from.x + (m.to.x - m.from.x) * e, m.from.y + (m.to.y - m.from.y) * e,
                                               m.from.z + (m.to.z - m.from.z) * e);
        float yaw = TimedYaw(m, e);
        Log::Trace("Interpolation Progress: %f, yaw: %f. dest (%f, %f, %f)", e, yaw, position.X, position.Y, position.Z);
        std::optional<Handle> entity = system.GetEntityById(move->first, false);
        // A move whose entity is missing still runs out its time and is then dropped. The iterator
        // is held across this call, so nothing reached from here may erase the move.
        TeleportRemotePuppet(system, entity ? entity->Get() : nullptr, position, yaw);
        move = e >= 1 ? system.timedMoves.erase(move) : std::next(move);
    }
}

void ApplyRemoteEquipment(NetworkGameSystem& system) {
    for (auto pending = system.pendingEquipment.begin(); pending != system.pendingEquipment.end();) {
        std::optional<Handle> entity = system.GetEntityById(pending->first, true);
        if (!entity) {
            ++pending;
            continue;
        }
        const Wire::ClientBound::EquipItemEntity& request = pending->second;
        Engine::TweakDBID item{request.item}, slot{request.slot};
        bool unequip = request.unequip != 0;
        // Stays false unless the script sets it, so a missing or refusing script counts as not
        // applied.
        bool applied = false;
        Engine::ScriptArgument result = Engine::Arg(applied);
        CallScriptMethodWith(&system, "ApplyRemoteEquip", &result, *entity, item, slot, unequip);
        // An equip stays queued for the next tick until the script accepts it; an unequip gets a
        // single try once the entity exists.
        pending = applied || unequip ? system.pendingEquipment.erase(pending) : std::next(pending);
    }
}

bool IsRemoteKnown(NetworkGameSystem& system, const Engine::String& networkedId) {
    // The known map is read without a lock, so only the game thread may look into it.
    if (!IsGameThread()) return true;
    return system.registry.known.contains(ServerText::ReadDecimalId(networkedId));
}

void SetPuppetMounted(NetworkGameSystem& system, const Engine::String& networkedId, bool mounted) {
    // The call is queued with copies of its arguments, because the caller's string may be gone by
    // then. When the queue runs it on the game thread, this test is false and the body goes ahead.
    if (PostedFromElsewhere(system, [networkedId, mounted](NetworkGameSystem& s) { SetPuppetMounted(s, networkedId, mounted); })) {
        return;
    }
    uint64_t netId = ServerText::ReadDecimalId(networkedId);
    if (!mounted) {
        system.mountedPuppets.erase(netId);
        return;
    }
    RemotePlayers& players = SyncOf(system).players;
    auto record = players.find(netId);
    // Only the change to mounted voids the stored position; a repeated mount message leaves a
    // valid one alone.
    if (!system.mountedPuppets.contains(netId) && record != players.end()) record->second.mountedPosValid = false;
    system.mountedPuppets[netId] = 1;
    // A timed move still running would keep teleporting the puppet away from its seat.
    if (std::optional<Engine::EntityID> entity = EntityOfNetId(system, netId)) system.timedMoves.erase(*entity);
}

void SetPuppetDown(NetworkGameSystem& system, const Engine::String& networkedId, bool down) {
    if (PostedFromElsewhere(system, [networkedId, down](NetworkGameSystem& s) { SetPuppetDown(s, networkedId, down); })) {
        return;
    }
    uint64_t netId = ServerText::ReadDecimalId(networkedId);
    if (!down) {
        // Only a puppet that really was down is listed for respawn, so a stray or repeated "up"
        // costs nothing.
        if (system.downedPuppets.erase(netId) > 0) system.respawnList.push_back(netId);
        return;
    }
    // A repeated "down" ends here and leaves any newer timed move running.
    if (!system.downedPuppets.insert(netId).second) return;
    if (std::optional<Engine::EntityID> entity = EntityOfNetId(system, netId)) system.timedMoves.erase(*entity);
}

void ReleaseDouble(NetworkGameSystem& system) {
    if (PostedFromElsewhere(system, [](NetworkGameSystem& s) { ReleaseDouble(s); })) return;
    EndDouble(system);
}

void RespawnRemote(NetworkGameSystem& system, const Engine::String& networkedId) {
    if (PostedFromElsewhere(system, [networkedId](NetworkGameSystem& s) { RespawnRemote(s, networkedId); })) return;
    uint64_t netId = ServerText::ReadDecimalId(networkedId);
    std::optional<Engine::EntityID> entity = EntityOfNetId(system, netId);
    if (!entity) return;
    ForgetRemoteCopy(system, netId);
    // Copied out because RemoveRemoteEntity erases the map entry, while ForgetRemoteEntity still
    // needs the id. The remote stays in the known map, which is what lets the render set spawn it
    // again.
    Engine::EntityID id = *entity;
    CallScriptMethodWith(&system, "DestroyTransientEntity", nullptr, id);
    RemoveRemoteEntity(system, netId);
    system.ForgetRemoteEntity(id);
    system.crouchSent.erase(netId);
    // Equal to the render set's pass period, so its next update runs a pass straight away.
    system.renderSetTimer = 0.5f;
    Log::Info("Remote puppet %llu respawned after leaving a seat", static_cast<unsigned long long>(netId));
}

void HoldCopyAction(NetworkGameSystem& system, Engine::EntityID entity, float seconds) {
    if (PostedFromElsewhere(system, [entity, seconds](NetworkGameSystem& s) { HoldCopyAction(s, entity, seconds); })) return;
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (entity.hash == 0 || !(seconds > 0)) return;
    // Replaces an earlier hold, even a longer one; 5 s is stored as 3.
    system.copyActionHold[entity] = std::min(seconds, kHoldLimit);
}

void SetMountedVehicle(NetworkGameSystem& system, const Handle& vehicle) {
    if (PostedFromElsewhere(system, [vehicle](NetworkGameSystem& s) { SetMountedVehicle(s, vehicle); })) return;
    system.mountedVehicle = vehicle;
    system.drivenWorldCar = Engine::EntityID{0};
}

void ReleaseRemoteVehicle(NetworkGameSystem& system, Engine::EntityID entity) {
    if (PostedFromElsewhere(system, [entity](NetworkGameSystem& s) { ReleaseRemoteVehicle(s, entity); })) return;
    // Zero means no driven car, so an empty id must not be taken for a match.
    if (entity.hash != 0 && entity == system.drivenWorldCar) DriveRemote(system, entity, false);
}

void SetRidingRemote(NetworkGameSystem& system, Engine::EntityID entity, bool riding) {
    if (PostedFromElsewhere(system, [entity, riding](NetworkGameSystem& s) { SetRidingRemote(s, entity, riding); })) return;
    if (!riding) {
        // Cleared only for the car named, so a late "left A" after "entered B" keeps B.
        if (system.ridingRemoteCar == entity) system.ridingRemoteCar = Engine::EntityID{0};
        return;
    }
    system.ridingRemoteCar = entity;
    const auto& options = Options();
    Log::Info("[vehv2] %llu: the player rides in it, %s, turn at most %.0f deg/s",
              static_cast<unsigned long long>(entity.hash),
              options.veh_ride_ghost ? "the copy goes without its body" : "veh_ride_ghost=0 keeps the body",
              static_cast<double>(options.veh_ride_turn));
}

}  // namespace Vantorel
