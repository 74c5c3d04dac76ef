/*
 * Decides each frame whether the local player's car hits a remote car or a remote player, and
 * sends a text command to the server for each hit. Both checks project the car's velocity onto the
 * direction to the target, so what counts is the closing speed and not the speed alone. Pushes
 * need a driven world car and measure against the newest snapshots; run-overs work from any
 * mounted vehicle and measure against the puppets as they stand in the local world. The cooldowns
 * live in the shared VehicleReportState: those for run-overs are counted down here, while the push
 * cooldown is only set and read, so the caller has to run it down.
 */
#include "plugin/sync/vehicles/reports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/car_reads.h"
#include "plugin/sync/common/sync_state.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

constexpr float kPushReach = 4;             // m
constexpr float kPushClosing = 1.5f;        // m/s
constexpr float kPushCooldown = 0.3f;       // s
// A displacement at or above this speed is taken for a teleport, not motion. At 60 frames a second
// that is one metre in a frame.
constexpr float kDisplacementLimit = 3600;  // (60 m/s)^2
constexpr float kRunOverSpeed = 6;          // m/s
constexpr float kRunOverReach = 2.8f;       // m, horizontal
constexpr float kRunOverHeight = 2.0f;      // m
constexpr float kRunOverCooldown = 1;       // s

bool SendCommand(NetworkGameSystem& system, const char* text) {
    return system.SendCharacterPacket(Engine::String(text));
}

// The driven car's velocity, or its displacement over the frame when that is faster: the physics
// velocity lags behind after a collision.
Engine::Vector4 DrivenCarVelocity(VehicleReportState& state, Engine::Vector4 position, Engine::Vector4 velocity,
                                  float dt) {
    // The negated comparison also turns away a dt that is not a number, and tiny steps would blow
    // up the division.
    if (!state.pushPreviousValid || !(dt > 0.001f)) return velocity;
    Engine::Vector4 moved{(position.X - state.pushPreviousPosition.X) / dt,
                          (position.Y - state.pushPreviousPosition.Y) / dt,
                          (position.Z - state.pushPreviousPosition.Z) / dt, 0};
    float movedSquared = moved.X * moved.X + moved.Y * moved.Y + moved.Z * moved.Z;
    float velocitySquared = velocity.X * velocity.X + velocity.Y * velocity.Y + velocity.Z * velocity.Z;
    // Moving 0.5 m in 0.1 s gives 5 m/s and wins over a physics velocity of 0. A velocity that is
    // not a number fails the last comparison and is returned as it is; the closing checks then
    // reject it.
    if (std::isfinite(movedSquared) && movedSquared < kDisplacementLimit && movedSquared > velocitySquared) return moved;
    return velocity;
}

bool TryPush(NetworkGameSystem& system, Engine::EntityID carId, const RemoteVehicleState& car,
             Engine::Vector4 position, Engine::Vector4 velocity) {
    // The caller must have checked that the history is not empty.
    const VehicleSnapshot& n = car.history.back();
    float dx = n.x - position.X, dy = n.y - position.Y, dz = n.z - position.Z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Below 1 cm the direction cannot be told and the division would be unstable. The negated form
    // also rejects a distance that is not a number.
    if (!(distance <= kPushReach) || distance < 0.01f) return false;
    float ex = dx / distance, ey = dy / distance, ez = dz / distance;
    // Relative velocity along the line to the other car, positive when the gap shrinks. Driving at
    // 10 m/s behind a car doing 4 m/s in the same direction closes at 6.
    float closing = (velocity.X - n.vx) * ex + (velocity.Y - n.vy) * ey + (velocity.Z - n.vz) * ez;
    if (!(closing >= kPushClosing)) return false;
    std::optional<uint64_t> netId = system.FindRemoteNetId(carId);
    // Returning false before the cooldown is set lets the caller go on to the next car.
    if (!netId) return false;
    // The cap is reached at 25 m/s of closing speed.
    float strength = std::min(0.6f * closing, 15.0f);
    char text[128];
    std::snprintf(text, sizeof text, "CMD|/wv_push %llu %.2f %.2f %.2f", static_cast<unsigned long long>(*netId),
                  ex * strength, ey * strength, ez * strength * 0.2f);
    SendCommand(system, text);
    SyncOf(system).reports.pushCooldown = kPushCooldown;
    Log::Info("Pushed world vehicle %llu (%.1f m/s closing)", static_cast<unsigned long long>(*netId), closing);
    return true;
}

void TryRunOver(NetworkGameSystem& system, uint64_t netId, Engine::Vector4 position, Engine::Vector4 velocity) {
    VehicleReportState& state = SyncOf(system).reports;
    // A player sitting in a vehicle is not run over, and an entry in the cooldown map means a
    // recent report, whatever time is left on it.
    if (system.mountedPuppets.contains(netId) || state.runOverCooldowns.contains(netId)) return;
    std::optional<Engine::EntityID> entity = system.FindRemoteEntity(netId);
    if (!entity) return;
    std::optional<Handle> puppet = system.GetEntityById(*entity, true);
    if (!puppet) return;
    Engine::Vector4 p = GetEntityWorldPosition(puppet->Get());
    float dx = p.X - position.X, dy = p.Y - position.Y, dz = p.Z - position.Z;
    float h = std::sqrt(dx * dx + dy * dy);
    if (!(h <= kRunOverReach) || !(std::fabs(dz) <= kRunOverHeight) || h < 0.01f) return;
    // The dot product over the horizontal distance. For a player 2 m ahead and 1 m aside at 8 m/s
    // this is 16 / 2.24 = 7.2 m/s; for one behind it is negative.
    float closing = (dx * velocity.X + dy * velocity.Y) / h;
    if (!(closing >= kRunOverSpeed)) return;
    char text[96];
    std::snprintf(text, sizeof text, "CMD|/wv_runover %llu %.1f", static_cast<unsigned long long>(netId), closing);
    SendCommand(system, text);
    state.runOverCooldowns[netId] = kRunOverCooldown;
    Log::Info("Ran over remote puppet %llu at %.1f m/s", static_cast<unsigned long long>(netId), closing);
}

}  // namespace

void PushWorldVehicles(NetworkGameSystem& system, float dt) {
    VehicleReportState& state = SyncOf(system).reports;
    if (system.drivenWorldCar.hash == 0 || !system.mountedVehicle) {
        // Forgetting the position keeps the next car's first frame from measuring a displacement
        // from where the last car was.
        state.pushPreviousValid = false;
        return;
    }
    Handle car = system.mountedVehicle;
    Engine::Vector4 position = GetEntityWorldPosition(car.Get());
    // This has to come before the current position is stored, or the displacement would come out
    // as zero.
    Engine::Vector4 velocity = DrivenCarVelocity(state, position, GetCarVelocity(car.Get()), dt);
    state.pushPreviousPosition = position;
    state.pushPreviousValid = true;
    // The cooldown is tested only after the position is stored, so the displacement spans one
    // frame even while pushes are held back.
    if (state.pushCooldown > 0 || !IsFinite3(position)) return;
    for (const auto& [carId, remote] : SyncOf(system).vehicles) {
        if (carId == system.drivenWorldCar || remote.history.empty()) continue;
        // The first car pushed ends the search, so the choice follows the map's order and not the
        // distance.
        if (TryPush(system, carId, remote, position, velocity)) return;
    }
}

void RunOverRemotePuppets(NetworkGameSystem& system, float dt) {
    VehicleReportState& state = SyncOf(system).reports;
    // Cooldowns run down even on foot, which is why this loop stands before the vehicle check.
    // Erasing expired entries also keeps the map small.
    for (auto it = state.runOverCooldowns.begin(); it != state.runOverCooldowns.end();) {
        it->second -= dt;
        it = it->second <= 0 ? state.runOverCooldowns.erase(it) : std::next(it);
    }
    if (!system.mountedVehicle) return;
    Handle car = system.mountedVehicle;
    Engine::Vector4 position = GetEntityWorldPosition(car.Get());
    Engine::Vector4 velocity = GetCarVelocity(car.Get());
    // The closing speed cannot exceed the horizontal speed, so a slower car can skip all the
    // players. A velocity that is not a number passes here and is stopped in TryRunOver.
    if (!IsFinite3(position) || std::hypot(velocity.X, velocity.Y) < kRunOverSpeed) return;
    for (const auto& [netId, record] : SyncOf(system).players) TryRunOver(system, netId, position, velocity);
}

}  // namespace Vantorel
