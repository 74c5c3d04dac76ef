/*
 * Moves world cars between the remote sync and local driving, and keeps a car left rolling alive
 * for a short lease. DriveRemote drops the remote records, then either takes the car over or lets
 * it go; on leaving, the lease is set up from the mounted car before that handle is cleared.
 * TickWorldCarLease then ages the lease, checks whether it ends and sends the car's state at
 * intervals. There is one lease slot in the sync state, so a new lease replaces one still running.
 */
#include "plugin/sync/vehicles/world_vehicles.h"

#include <cmath>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/car_reads.h"
#include "plugin/sync/common/posted_call.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/force.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "plugin/sync/vehicles/wheels.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

// Serves at both ends of a lease: starting takes more than 0.5 m/s and stopping takes less, so a
// car at exactly 0.5 neither starts nor ends one.
constexpr float kLeaseSpeed = 0.5f;       // m/s: slower cars are handed back at once
constexpr float kLeaseStopGrace = 0.5f;   // s before a stopped car ends the lease
constexpr float kLeaseSendPeriod = 0.04f;  // s

// 0 stands for a car with no known epoch, so a lease begun that way ends as soon as an epoch other
// than 0 arrives.
uint32_t OwnerEpochOf(NetworkGameSystem& system, uint64_t netId) {
    auto found = system.ownerEpochs.find(netId);
    return found == system.ownerEpochs.end() ? 0 : found->second;
}

// Whatever the remote sync kept of the car: it is simulated here from now on, or starts over.
void DropRemoteRecords(NetworkGameSystem& system, Engine::EntityID entity) {
    SyncOf(system).vehicles.erase(entity);
    system.vehicleMoves.erase(entity);
    ForgetCarFollowing(system, entity);
}

void StopDriving(NetworkGameSystem& system) {
    system.mountedVehicle.Reset();
    system.drivenWorldCar = Engine::EntityID{0};
    SyncOf(system).local.previousOrientationValid = false;
}

void StartDriving(NetworkGameSystem& system, Engine::EntityID entity) {
    WorldCarLease& lease = SyncOf(system).lease;
    // Taking the leased car again ends its lease without a log line, even if the lookup below
    // fails. A lease on another car goes on.
    if (lease.active && lease.entityId == entity) lease.active = false;
    std::optional<Handle> car = system.GetEntityById(entity, false);
    if (!car) return;
    // The follower's force and steering input are given up before local driving begins, or they
    // would still act on the car.
    VehicleForce::HandBack(*car);
    ReleaseRemoteWheels(*car);
    if (!IsGameObject(car->Get())) return;
    system.mountedVehicle = *car;
    system.drivenWorldCar = entity;
    SyncOf(system).local.previousOrientationValid = false;
    Log::Info("Driving the world vehicle %llu locally", static_cast<unsigned long long>(entity.hash));
}

// Reads the mounted car, so it has to run before StopDriving resets that handle.
void MaybeStartLease(NetworkGameSystem& system, Engine::EntityID entity) {
    const auto& options = Options();
    if (!options.vehicles_v2 || !(options.veh_lease > 0) || !system.mountedVehicle) return;
    Handle car = system.mountedVehicle;
    if (GetEntityIdOf(car.Get()) != entity) return;
    float speed = Length3(GetCarVelocity(car.Get()));
    std::optional<uint64_t> netId = system.FindRemoteNetId(entity);
    // Written as a negated comparison so that a speed that is no number is turned down too.
    if (!(speed > kLeaseSpeed) || !netId) return;
    WorldCarLease& lease = SyncOf(system).lease;
    lease = WorldCarLease{};
    lease.active = true;
    lease.remaining = options.veh_lease;
    // Frozen here: it goes out with each send, and a later difference from the current epoch ends
    // the lease.
    lease.startEpoch = OwnerEpochOf(system, *netId);
    lease.car = car;
    lease.entityId = entity;
    lease.netId = *netId;
    Log::Info("[vehv2] left %llu at %.1f m/s, simulating it for %.1f s more",
              static_cast<unsigned long long>(entity.hash), speed, options.veh_lease);
}

void SendLeasedCar(NetworkGameSystem& system, const WorldCarLease& lease, Handle& car, Engine::Vector4 velocity) {
    Wire::ServerBound::LocalTransform record;
    Engine::Vector4 position = GetEntityWorldPosition(car.Get());
    Engine::Quaternion q = GetEntityWorldOrientation(car.Get());
    record.position = {position.X, position.Y, position.Z};
    record.qx = q.i;
    record.qy = q.j;
    record.qz = q.k;
    record.qw = q.r;
    record.speed = Length3(velocity);
    record.velocity = {velocity.X, velocity.Y, velocity.Z};
    // Wraps the record's own field, so the script's answer lands there; the check after the call
    // replaces a value that is not finite with 0.
    Engine::ScriptArgument rpmResult = Engine::Arg(record.rpm);
    CallScriptMethodWith(&system, "LocalVehicleRpm", &rpmResult, car);
    if (!std::isfinite(record.rpm)) record.rpm = 0;
    record.timeMs = static_cast<uint32_t>(LocalClockMs(SyncOf(system).clock));
    record.ownerEpoch = lease.startEpoch;
    record.worldCarId = lease.netId;
    system.EnqueueMessage(static_cast<uint8_t>(record.kChannel), record);
}

// Null means that the lease goes on. When several reasons hold at once, the epoch comes before the
// time and the time before the stop.
const char* LeaseEndReason(const WorldCarLease& lease, uint32_t epoch, float speed) {
    if (epoch != lease.startEpoch) return "owner epoch changed";
    if (lease.remaining <= 0) return "time";
    if (lease.elapsed > kLeaseStopGrace && speed < kLeaseSpeed) return "stopped";
    return nullptr;
}

}  // namespace

void DriveRemote(NetworkGameSystem& system, Engine::EntityID entity, bool on) {
    // The entity and the flag are captured by value because the posted call runs after this one
    // has returned.
    if (PostedFromElsewhere(system, [entity, on](NetworkGameSystem& s) { DriveRemote(s, entity, on); })) return;
    DropRemoteRecords(system, entity);
    if (on) {
        StartDriving(system, entity);
        return;
    }
    // Leaving a car that is not the driven one has dropped its remote records by now and must not
    // touch the car being driven.
    if (entity.hash == 0 || entity != system.drivenWorldCar) return;
    MaybeStartLease(system, entity);
    StopDriving(system);
}

void ForgetLeasedCar(NetworkGameSystem& system, Engine::EntityID entity) {
    WorldCarLease& lease = SyncOf(system).lease;
    if (lease.active && lease.entityId == entity) lease = WorldCarLease{};
}

bool IsLeasedCar(NetworkGameSystem& system, Engine::EntityID entity) {
    const WorldCarLease& lease = SyncOf(system).lease;
    return lease.active && lease.entityId == entity;
}

void TickWorldCarLease(NetworkGameSystem& system, float dt) {
    WorldCarLease& lease = SyncOf(system).lease;
    if (!lease.active) return;
    Handle car = lease.car.Lock();
    // A car that is gone or a lost login ends the lease without a log line.
    if (!car || !system.FullyConnected) {
        lease = WorldCarLease{};
        return;
    }
    Engine::Vector4 velocity = GetCarVelocity(car.Get());
    float speed = Length3(velocity);
    uint32_t epoch = OwnerEpochOf(system, lease.netId);
    // Counted before the end check, so the tick that uses up the time sends nothing more.
    lease.remaining -= dt;
    lease.elapsed += dt;
    if (const char* reason = LeaseEndReason(lease, epoch, speed)) {
        Log::Info("[vehv2] lease of %llu ended after %.2f s: %s", static_cast<unsigned long long>(lease.entityId.hash),
                  lease.elapsed, reason);
        lease = WorldCarLease{};
        return;
    }
    lease.sendTimer += dt;
    if (lease.sendTimer < kLeaseSendPeriod) return;
    // Set to 0 rather than reduced by the period: at 60 frames per second the timer reaches 0.05 s
    // on the third tick, so a send goes out every third frame.
    lease.sendTimer = 0;
    SendLeasedCar(system, lease, car, velocity);
}

}  // namespace Vantorel
