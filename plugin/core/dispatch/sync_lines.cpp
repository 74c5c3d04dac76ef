// The sync channel's text lines: native code reads what it needs of a line first, then the
// scripts receive it unless native code consumed it.
#include <variant>

#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/dispatch/dispatch_targets.h"
#include "plugin/core/dispatch/sync_text.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

// Both fields are optional, and an absent one means unchanged: a line with only an epoch leaves
// the car's traffic mark as it was.
void MarkWorldCar(NetworkGameSystem& system, const SyncText::WorldCar& car) {
    if (car.ownerEpoch) system.ownerEpochs[car.car] = *car.ownerEpoch;
    if (!car.traffic) return;
    if (*car.traffic) {
        system.trafficCars.insert(car.car);
        return;
    }
    system.trafficCars.erase(car.car);
}

void MarkMounting(NetworkGameSystem& system, const SyncText::Mounting& mounting) {
    if (mounting.mounted) {
        system.mountedRemotes.insert(mounting.player);
        return;
    }
    system.mountedRemotes.erase(mounting.player);
}

}  // namespace

// A line holds exactly one kind, so at most one of these branches runs. Having native handling
// does not keep a line from the scripts; GoesToScripts alone decides that at the end.
void NetworkGameSystem::HandleSyncText(std::string_view text) {
    SyncText::Line line = SyncText::ReadLine(text);
    if (const auto* car = std::get_if<SyncText::WorldCar>(&line)) MarkWorldCar(*this, *car);
    if (const auto* mounting = std::get_if<SyncText::Mounting>(&line)) MarkMounting(*this, *mounting);
    if (const auto* push = std::get_if<SyncText::CarPush>(&line)) PushDrivenCar(*push);
    if (std::holds_alternative<SyncText::Faulty>(line)) {
        Log::Error("Faulty packet: %s", Wire::ClientBoundKindName(Wire::ClientBoundKind::SyncText));
    }
    if (std::holds_alternative<SyncText::Traversal>(line)) Targets().HandleTraversalLine(*this, text);
    if (const auto* profile = std::get_if<SyncText::Profile>(&line)) RecordProfile(*profile);
    if (!SyncText::GoesToScripts(line)) return;
    Engine::String forScripts(text);
    CallScriptMethodWith(this, "OnSyncPacket", nullptr, forScripts);
}

// The push names its car by network id while the driven car is known by entity id, so the id is
// translated first. A push for another car, or with no car driven, is ignored.
void NetworkGameSystem::PushDrivenCar(const SyncText::CarPush& push) {
    if (drivenWorldCar.hash == 0) return;
    std::optional<uint64_t> driven = FindRemoteNetId(drivenWorldCar);
    if (!driven || *driven != push.car) return;
    std::optional<Engine::Handle<Engine::IScriptable>> car = GetEntityById(drivenWorldCar, true);
    if (!car) return;
    // W is 0 because this is a direction with a strength, not a position.
    Engine::Vector4 impulse{push.x, push.y, push.z, 0};
    CallScriptMethodWith(this, "ApplyVehiclePush", nullptr, *car, impulse);
}

void NetworkGameSystem::RecordProfile(const SyncText::Profile& profile) {
    auto known = remoteProfiles.find(profile.player);
    // Must be worked out before the new value is stored below. A player's first profile counts as
    // a change.
    bool changed = known == remoteProfiles.end() || known->second != profile.sex;
    remoteProfiles[profile.player] = profile.sex;
    profileW0[profile.player] = profile.w0;
    // The profile is already stored here, so a copy spawned later can still use it.
    if (!changed || !Targets().VPuppetsEnabled()) return;
    auto found = registry.byNetId.find(profile.player);
    if (found == registry.byNetId.end()) return;
    // The copy must be rebuilt with the other body: take it down; the render set spawns it again.
    Engine::EntityID entityId = found->second;
    // The id was copied out of the map because the calls below may remove the entry that found
    // points to. The order is the same as when a remote is destroyed.
    Targets().ForgetRemoteCopy(*this, profile.player);
    CallScriptMethodWith(this, "DestroyTransientEntity", nullptr, entityId);
    Targets().RemoveRemoteEntity(*this, profile.player);
    ForgetRemoteEntity(entityId);
    renderSetTimer = 0.5f;
}

}  // namespace Vantorel
