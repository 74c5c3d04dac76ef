/*
 * Keeps track of the vehicle the local player has mounted, the world car driven here and the
 * remote car ridden in, all as fields of NetworkGameSystem. The three vehicle functions change
 * that state on the game thread only: called elsewhere, they post the same call and return before
 * it has run. The other functions have empty bodies or answer false.
 */
#include "plugin/sync/remote_registry.h"

#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/world_vehicles.h"

namespace Vantorel {

// The remote-entity registry work fills these; until then no remote entity is known, moved,
// equipped or marked.
void TeleportRemotePuppet(NetworkGameSystem&, Engine::IScriptable*, Engine::Vector4, float) {}

void ForgetRemoteCopy(NetworkGameSystem&, uint64_t) {}

void RemoveRemoteEntity(NetworkGameSystem&, uint64_t) {}

void ApplyTransformEntry(NetworkGameSystem&, const Wire::TransformEntry&) {}

void UpdatePuppetInterpolation(NetworkGameSystem&, float) {}

void ApplyRemoteEquipment(NetworkGameSystem&) {}

bool IsRemoteKnown(NetworkGameSystem&, const Engine::String&) { return false; }

void SetPuppetMounted(NetworkGameSystem&, const Engine::String&, bool) {}

void SetPuppetDown(NetworkGameSystem&, const Engine::String&, bool) {}

void ReleaseDouble(NetworkGameSystem&) {}

void RespawnRemote(NetworkGameSystem&, const Engine::String&) {}

void HoldCopyAction(NetworkGameSystem&, Engine::EntityID, float) {}

void SetMountedVehicle(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& vehicle) {
    if (!IsGameThread()) {
        // The system is wrapped in a handle and the vehicle is captured by value, since the
        // references passed in may be gone when the queue runs this.
        PostToGameThread([self = Engine::Handle<NetworkGameSystem>(&system), vehicle] { SetMountedVehicle(*self.Get(), vehicle); });
        return;
    }
    system.mountedVehicle = vehicle;
    // Cleared for an empty vehicle too, so a later ReleaseRemoteVehicle for the earlier car finds
    // no match and does nothing.
    system.drivenWorldCar = Engine::EntityID{0};
}

void ReleaseRemoteVehicle(NetworkGameSystem& system, Engine::EntityID entity) {
    if (!IsGameThread()) {
        PostToGameThread([self = Engine::Handle<NetworkGameSystem>(&system), entity] { ReleaseRemoteVehicle(*self.Get(), entity); });
        return;
    }
    // Zero in drivenWorldCar means no car, so without the hash test an empty id would match it.
    if (entity.hash != 0 && entity == system.drivenWorldCar) DriveRemote(system, entity, false);
}

void SetRidingRemote(NetworkGameSystem& system, Engine::EntityID entity, bool riding) {
    if (!IsGameThread()) {
        PostToGameThread([self = Engine::Handle<NetworkGameSystem>(&system), entity, riding] {
            SetRidingRemote(*self.Get(), entity, riding);
        });
        return;
    }
    if (!riding) {
        // Only the recorded car is cleared: if the player moves from car A to car B and the report
        // of leaving A comes last, B stays recorded.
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
