/*
 * Turns what the local player does into messages for the server: jumps, shots, mounting, equipment
 * and damage to remote puppets. The handlers send nothing without a session, and those given an
 * engine event check its class before casting it. Driving input is only stored here, in atomics,
 * and hits are only logged. OnLocalShoot numbers the shots and OnRemotePuppetDamaged repeats the
 * latest number, so both must use the same counter. OnMounting and OnUnmounting are a pair, and
 * each treats a remote entity's vehicle differently from any other.
 */
#include "plugin/core/features/player_action_tracker.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/engine/entity.h"
#include "platform/engine/player_events.h"
#include "platform/engine/script_arguments.h"
#include "platform/win/clock.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

namespace ServerBound = Wire::ServerBound;
using Engine::Handle;
using Engine::IScriptable;

// The session the reports go to; none while the plug-in is inactive or there is no game.
NetworkGameSystem* ReportingSystem() {
    if (!IsMultiplayerEnabled()) return nullptr;
    return GetNetworkGameSystemInstance();
}

// The channel comes from the record's own type, so a caller cannot pair a record with the wrong
// one.
template <class Record>
void Send(NetworkGameSystem& system, const Record& record) {
    system.EnqueueMessage(static_cast<uint8_t>(Record::kChannel), record);
}

Wire::Vec3 ToVec3(const Engine::Vector4& v) { return {v.X, v.Y, v.Z}; }

// True for derived classes too; false for a null object or a class that cannot be found. A cache
// belongs to one class name, which is why each caller keeps its own static.
bool IsOf(IScriptable* object, std::atomic<Engine::Class*>& cache, const char* className) {
    Engine::Class* type = LookUpClassOnce(cache, className);
    return object && type && object->GetType()->IsA(type);
}

// An event of the engine class, or null for another object or none.
template <class Event>
Event* EventOf(const Handle<IScriptable>& handle, std::atomic<Engine::Class*>& cache, const char* className) {
    // The cast is valid only because of the class check before it. The pointer is borrowed from
    // the handle and must not be kept beyond it.
    return IsOf(handle.Get(), cache, className) ? static_cast<Event*>(handle.Get()) : nullptr;
}

// Gives id 0 for null and for an object that is no entity.
Engine::EntityID EntityIdOf(IScriptable* object) {
    static std::atomic<Engine::Class*> entityType{nullptr};
    if (!IsOf(object, entityType, "entEntity")) return Engine::EntityID{0};
    return static_cast<Engine::Entity*>(object)->entityId;
}

// The vehicle of a mounting relationship; empty (with the warning) when it has gone, or when the
// relationship is not the player's seat in a vehicle.
Handle<IScriptable> MountedVehicle(const Engine::MountingRelationship& relationship, const char* warning) {
    if (relationship.otherMountableType != Engine::kMountableVehicle ||
        relationship.relationshipType != Engine::kRelationshipMount) {
        return {};
    }
    // Tested apart from Lock so that the loss can be logged. Lock may still come back empty if the
    // vehicle goes in between, so callers test the handle again.
    if (relationship.otherObject.Expired()) {
        Log::Warning("%s", warning);
        return {};
    }
    return relationship.otherObject.Lock();
}

// The vehicle of a mounting or unmounting event; empty for another event or none.
template <class Event>
Handle<IScriptable> EventVehicle(const Handle<IScriptable>& event, std::atomic<Engine::Class*>& cache,
                                 const char* className, const char* warning) {
    auto* mounting = EventOf<Event>(event, cache, className);
    // Asked before the relationship is looked at, so an inactive plug-in logs no warning about a
    // lost vehicle.
    if (!mounting || !IsMultiplayerEnabled()) return {};
    return MountedVehicle(mounting->relationship, warning);
}

uint64_t RecordIdOf(IScriptable* vehicle) {
    Engine::TweakDBID record{0};
    // The result refers to `record`, which the script call fills in; it stays 0 if the call writes
    // nothing.
    Engine::ScriptArgument result = Engine::Arg(record);
    CallScriptMethod(vehicle, "GetRecordID", &result, {});
    return record.value;
}

// `format` must hold exactly two %llu, first the slot and then the item; the casts make the
// arguments fit on platforms where uint64_t is another type. Of the item only its tdbid is logged
// and sent.
void ReportEquipment(const char* format, Engine::TweakDBID slot, Engine::ItemID item, bool isWeapon, bool unequip) {
    NetworkGameSystem* system = ReportingSystem();
    if (!system) return;
    Log::Info(format, static_cast<unsigned long long>(slot.value), static_cast<unsigned long long>(item.tdbid.value));
    Send(*system, ServerBound::ItemEquip{.slot = slot.value, .item = item.tdbid.value, .isWeapon = isWeapon,
                                         .unequip = unequip});
}

// Keeps the low 32 bits, so the value wraps to 0 after 4,294,967,296 ms, about 49.7 days; compare
// two times by unsigned difference only.
uint32_t SteadyClockMs() { return static_cast<uint32_t>(Win::SteadyClockNs() / 1'000'000); }

}  // namespace

// Written out because atomics cannot be copied. Each value is copied atomically but not the four
// together, so a concurrent reader may see the new steer with the old brake.
PlayerActionTracker& PlayerActionTracker::operator=(const PlayerActionTracker& other) {
    steer.store(other.steer.load());
    throttle.store(other.throttle.load());
    brake.store(other.brake.load());
    shotCounter.store(other.shotCounter.load());
    return *this;
}

Engine::Class* PlayerActionTracker::GetNativeType() {
    static std::atomic<Engine::Class*> type{nullptr};
    return LookUpClassOnce(type, kNativeName);
}

void PlayerActionTracker::RecordPlayerAction(Engine::CName actionName, int32_t actionType, float value) {
    NetworkGameSystem* system = ReportingSystem();
    if (!system) return;
    // Steering keeps its sign, from -1 to 1, while the pedals run from 0 to 1: a throttle of 1.4
    // is stored as 1 and -0.2 as 0. Relaxed order is enough because no value depends on another.
    if (actionName == Engine::CName("TurnX")) {
        steer.store(std::clamp(value, -1.0f, 1.0f), std::memory_order_relaxed);
    } else if (actionName == Engine::CName("Accelerate")) {
        throttle.store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
    } else if (actionName == Engine::CName("Decelerate")) {
        // A jump counts only when the button goes down, so that other action types of the same
        // input do not send it again.
        brake.store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
    } else if (actionName == Engine::CName("Jump") && actionType == kButtonPressed) {
        Handle<IScriptable> player = GetLocalPlayerObject();
        // When no position can be had the jump is still sent, with zeros.
        Engine::Vector4 position = ScriptWorldPosition(player.Get()).value_or(Engine::Vector4{0, 0, 0, 0});
        Send(*system, ServerBound::PlayerAction{.action = ServerBound::PlayerAction::kJump, .position = ToVec3(position)});
    }
}

void PlayerActionTracker::OnShoot(const Handle<IScriptable>& event) {
    static std::atomic<Engine::Class*> type{nullptr};
    NetworkGameSystem* system = ReportingSystem();
    auto* shot = EventOf<Engine::ProjectileShootEvent>(event, type, "gameprojectileShootEvent");
    if (!system || !shot) return;
    // The charge travels as its bit pattern, not as a rounded number: 1.0 becomes 1065353216. This
    // message takes no number from the shot counter.
    Send(*system, ServerBound::Shoot{.start = ToVec3(shot->startPoint), .value = std::bit_cast<uint32_t>(shot->charge)});
}

void PlayerActionTracker::OnHit(const Handle<IScriptable>&, const Handle<IScriptable>& event) {
    static std::atomic<Engine::Class*> type{nullptr};
    auto* hit = EventOf<Engine::HitEvent>(event, type, "gameeventsHitEvent");
    // The attack may be null, so it is checked before its type is read.
    if (!ReportingSystem() || !hit || !hit->attack) return;
    Log::Info("OnHit! %d", hit->attack->attackType);
}

void PlayerActionTracker::OnMounting(const Handle<IScriptable>& event) {
    static std::atomic<Engine::Class*> type{nullptr};
    NetworkGameSystem* system = ReportingSystem();
    Handle<IScriptable> vehicle = EventVehicle<Engine::MountingEvent>(
        event, type, "gamemountingMountingEvent",
        "Cannot Process PlayerActionTracker::OnMounting as the vehicle's weak ref has expried");
    if (!system || !vehicle) return;
    Engine::EntityID id = EntityIdOf(vehicle.Get());
    // For a remote entity's vehicle only the riding state is noted; no MountVehicle goes out and
    // the mounted vehicle stays as it was.
    if (system->IsRemoteEntity(id)) {
        system->Features().SetRidingRemote(*system, id, true);
        return;
    }
    // Record, position and yaw are read while `vehicle` holds a strong reference, so the object
    // cannot go away between the calls.
    uint64_t record = RecordIdOf(vehicle.Get());
    Engine::Vector4 position = GetEntityWorldPosition(vehicle.Get());
    float yaw = CallToEulerAngles(GetEntityWorldOrientation(vehicle.Get())).Yaw;
    system->Features().SetMountedVehicle(*system, vehicle);
    Send(*system, ServerBound::MountVehicle{.position = ToVec3(position), .yaw = yaw, .vehicleRecord = record});
}

void PlayerActionTracker::OnUnmounting(const Handle<IScriptable>& event) {
    static std::atomic<Engine::Class*> type{nullptr};
    NetworkGameSystem* system = ReportingSystem();
    Handle<IScriptable> vehicle = EventVehicle<Engine::UnmountingEvent>(
        event, type, "gamemountingUnmountingEvent",
        "Cannot Process PlayerActionTracker::OnUnmounting as the vehicle's weak ref has expried");
    if (!system || !vehicle) return;
    Engine::EntityID id = EntityIdOf(vehicle.Get());
    // Cleared before asking whether the entity is remote, so the riding state ends for either kind
    // of vehicle.
    system->Features().SetRidingRemote(*system, id, false);
    // Mirrors OnMounting, which sends no MountVehicle for a remote entity: the vehicle is released
    // and no UnmountVehicle is sent.
    if (system->IsRemoteEntity(id)) {
        system->Features().ReleaseRemoteVehicle(*system, id);
        return;
    }
    // The empty handle stands for no mounted vehicle.
    system->Features().SetMountedVehicle(*system, {});
    Send(*system, ServerBound::UnmountVehicle{});
}

void PlayerActionTracker::OnItemEquipped(Engine::TweakDBID slot, Engine::ItemID item, bool isWeapon) {
    ReportEquipment("Item Equipped at slot %llu with item %llu", slot, item, isWeapon, false);
}

void PlayerActionTracker::OnItemUnequipped(Engine::TweakDBID slot, Engine::ItemID item, bool isWeapon) {
    ReportEquipment("Item Unequipped at slot %llu with item %llu", slot, item, isWeapon, true);
}

void PlayerActionTracker::OnLocalShoot(Engine::TweakDBID item, Engine::Vector4 startPoint, Engine::Vector4 direction) {
    NetworkGameSystem* system = ReportingSystem();
    // Comes before the counter, so shots fired until the session is fully connected use up no
    // numbers.
    if (!system || !system->FullyConnected) return;
    // fetch_add returns the old value, so the first shot is 1 and the counter then holds 1 as
    // well. Adding in one atomic step keeps two calls from getting the same number.
    uint32_t shot = shotCounter.fetch_add(1) + 1;
    Send(*system, ServerBound::Shoot{.item = item.value, .start = ToVec3(startPoint), .direction = ToVec3(direction),
                                     .shot = shot, .timeMs = SteadyClockMs()});
}

void PlayerActionTracker::OnRemotePuppetDamaged(Engine::EntityID entity, float damage, Engine::Vector4 hitPosition,
                                                int32_t bodyPart, bool melee) {
    NetworkGameSystem* system = ReportingSystem();
    if (!system || !system->FullyConnected) return;
    std::optional<uint64_t> target = system->FindRemoteNetId(entity);
    // An entity without a network id means nothing to the server, so its damage is not reported.
    if (!target) return;
    // Melee damage carries shot 0, which the first shot's number of 1 leaves free; other damage
    // carries the counter's present value, 3 after three shots. The body part is clamped before it
    // is narrowed to a byte: 7 becomes 2 and -1 becomes 0, where the bare cast would make -1 into
    // 255.
    Send(*system, ServerBound::PuppetDamaged{.target = *target, .damage = damage,
                                             .shot = melee ? 0u : shotCounter.load(), .hit = ToVec3(hitPosition),
                                             .bodyPart = static_cast<uint8_t>(std::clamp(bodyPart, 0, 2)),
                                             .melee = melee});
}

}  // namespace Vantorel
