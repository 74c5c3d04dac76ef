/*
 * Moves the cars of other players every frame. UpdateRemoteVehicles walks the received states, and
 * FollowCar decides for each whether to drop it, wait, or sample its history at server time. The
 * sample goes either to VehicleSyncV2 or to the older scheme here, which smooths it, places the
 * car and pushes props. Smoothing records are kept by entity beside the received states, so
 * whoever drops a car must drop both. Timed moves form a separate list, walked last.
 */
#include "plugin/sync/vehicles/remote_vehicles.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/script_method.h"
#include "plugin/sync/common/car_reads.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/common/rotation.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/car_calls.h"
#include "plugin/sync/vehicles/follower.h"
#include "plugin/sync/vehicles/force.h"
#include "plugin/sync/vehicles/reports.h"
#include "plugin/sync/vehicles/sample.h"
#include "plugin/sync/vehicles/wheels.h"
#include "plugin/sync/vehicles/world_vehicles.h"

namespace Vantorel {
namespace {

// Called every frame: each found once, not by name at every call.
constinit ScriptMethod applyVehicleSteer("ApplyVehicleSteer");
constinit ScriptMethod pushPropsAhead("PushPropsAhead");

using Handle = Engine::Handle<Engine::IScriptable>;

constexpr float kReportPeriod = 3;        // s
constexpr float kOffsetFold = 0.12f;      // s: e-folding time of the error offset
constexpr float kTurnFold = 0.035f;       // s: of the orientation blend
constexpr float kResetDistance = 8;       // m off the prediction: the car jumps
constexpr float kSteerChange = 0.03f;
constexpr float kSteerCentre = 0.02f;

float Dot(Engine::Quaternion a, Engine::Quaternion b) { return a.i * b.i + a.j * b.j + a.k * b.k + a.r * b.r; }

Engine::Vector4 Point(float x, float y, float z) { return {x, y, z, 1}; }

// The car is not followed any more: it goes back to its physics and its records go.
void ForgetCar(NetworkGameSystem& system, Engine::EntityID entity, const std::optional<Handle>& car) {
    // Handing back needs the live car, so it is skipped without a handle; the records go in either
    // case.
    if (car) VehicleForce::HandBack(*car);
    ForgetCarFollowing(system, entity);
}

// A car driven or leased by this client must not be moved by received transforms as well.
bool IsDrivenHere(NetworkGameSystem& system, Engine::EntityID entity) {
    return entity == system.drivenWorldCar || IsLeasedCar(system, entity);
}

void Place(NetworkGameSystem& system, const Handle& car, Engine::Vector4 target, Engine::Quaternion orientation) {
    const auto& options = Options();
    bool placed = false;
    if (options.vehicledrive_force) placed = VehicleForce::PlaceTraffic(car, target, orientation);
    if (options.vehicledrive_body) placed = VehicleForce::PlaceUnforced(car, target, orientation);
    // The teleport is the fallback: it runs with both options off, and when the last attempt was
    // refused.
    if (!placed) TeleportCar(system, car, target, orientation);
}

// Steps 2 and 3 of the older scheme: the target, smoothed.
void Smooth(VehicleSmoothingRecord& rec, const VehicleSample& s, float dt) {
    // Without an earlier sample there is nothing to predict from, so the car starts exactly on its
    // target.
    if (!rec.havePrevious) {
        rec.errorOffset = {0, 0, 0, 0};
        rec.smoothedOrientation = s.orientation;
    } else {
        // Measures how far the new sample is from where the previous one, carried on at its
        // velocity, would have put the car.
        float dx = s.x - (rec.previousPosition.X + dt * rec.previousVelocity.X);
        float dy = s.y - (rec.previousPosition.Y + dt * rec.previousVelocity.Y);
        float dz = s.z - (rec.previousPosition.Z + dt * rec.previousVelocity.Z);
        float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Written as a negation so that a distance that is no number also resets. A dot product
        // under 0.5 is a turn of more than 120 degrees; the absolute value is taken because q and
        // -q are the same rotation.
        if (!(distance <= kResetDistance) || std::fabs(Dot(s.orientation, rec.smoothedOrientation)) < 0.5f) {
            rec.errorOffset = {0, 0, 0, 0};
            rec.smoothedOrientation = s.orientation;
        } else {
            float speed = std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz);
            Engine::Vector4& e = rec.errorOffset;
            // Taking the error into the offset leaves the car where it was predicted, so a
            // correction shows as a slide and not a jump. Small errors are ignored: at 20 m/s and
            // 0.02 s the limit is 0.11 m.
            if (distance > 0.15f * speed * dt + 0.05f) e = {e.X - dx, e.Y - dy, e.Z - dz, 0};
            // The offset shrinks to about 37% in 0.12 s whatever the frame rate; a frame of 0.02 s
            // keeps about 85% of it.
            float fade = std::exp(-dt / kOffsetFold);
            e = {e.X * fade, e.Y * fade, e.Z * fade, 0};
            // 64 is 8 m squared: repeated errors may not drag the car further than that from its
            // sample.
            if (e.X * e.X + e.Y * e.Y + e.Z * e.Z > 64) e = {0, 0, 0, 0};
            rec.smoothedOrientation = QuatSlerp(rec.smoothedOrientation, s.orientation, 1 - std::exp(-dt / kTurnFold));
        }
    }
    // Stores the raw sample, not the smoothed target, so the next prediction error does not
    // contain the offset.
    rec.previousPosition = Point(s.x, s.y, s.z);
    rec.previousVelocity = {s.vx, s.vy, s.vz, 0};
    rec.havePrevious = true;
}

void ReportOlderScheme(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car,
                       const RemoteVehicleState& state, const VehicleSample& s) {
    float horizontal = std::hypot(s.vx, s.vy);
    if (Options().veh_diag) {
        float bodySpeed = CarBodySpeed(system, car);
        int32_t bits = CarProbeBits(system, car);
        // A negative probe result means no bits were read, and every flag is then logged as -1.
        auto bit = [bits](int i) { return bits < 0 ? -1 : (bits >> i) & 1; };
        Log::Info("[vehdiag] %llu old: %.1f m/s, body %.1f, air %d skid %d traffic %d scene %d engine %d centered %d "
                  "on %d parked %d",
                  static_cast<unsigned long long>(entity.hash), horizontal, bodySpeed, bit(0), bit(1), bit(2), bit(3),
                  bit(4), bit(5), bit(6), bit(7));
    }
    Log::Info("Remote vehicle %llu: %.1f m/s, steer %.2f, throttle %.2f, rpm %.0f, %zu snapshots, interval %.0f ms",
              static_cast<unsigned long long>(entity.hash), horizontal, s.controls.steer, s.controls.throttle,
              s.controls.rpm, state.history.size(), state.interval * 1000);
}

void OlderScheme(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car, const RemoteVehicleState& state,
                 const VehicleSample& s, float dt, bool report) {
    // Creates the record on first use, so a car that was forgotten starts smoothing afresh.
    VehicleSmoothingRecord& rec = SyncOf(system).remoteCars.smoothing[entity];
    Smooth(rec, s, dt);
    Engine::Vector4 target = Point(s.x + rec.errorOffset.X, s.y + rec.errorOffset.Y, s.z + rec.errorOffset.Z);
    Engine::Quaternion orientation = rec.smoothedOrientation;
    ApplySteerWhenChanged(system, car, rec, s.controls.steer);
    float mx = target.X - rec.lastPlacedPosition.X, my = target.Y - rec.lastPlacedPosition.Y,
          mz = target.Z - rec.lastPlacedPosition.Z;
    // Still means within 1 cm and roughly half a degree of the last placement. Comparing with that
    // placement, not the last frame, lets slow creeping add up until the car is moved.
    bool still = rec.placedOnce && mx * mx + my * my + mz * mz <= 0.0001f &&
                 std::fabs(Dot(orientation, rec.lastPlacedOrientation)) >= 0.99999f;
    if (!still) {
        Place(system, car, target, orientation);
        rec.lastPlacedPosition = target;
        rec.lastPlacedOrientation = orientation;
        rec.placedOnce = true;
    }
    PushPropsWhenDue(system, car, rec, {s.vx, s.vy, s.vz, 0}, dt);
    if (report) ReportOlderScheme(system, entity, car, state, s);
}

// Step 4 for one car; false when its entry is to be removed.
bool FollowCar(NetworkGameSystem& system, Engine::EntityID entity, RemoteVehicleState& state, double now, float dt,
               bool report) {
    if (IsDrivenHere(system, entity)) {
        std::optional<Handle> car = system.GetEntityById(entity, true);
        // The wheels are released while the car is still at hand, before its records are erased.
        if (car) ReleaseRemoteWheels(*car);
        ForgetCar(system, entity, car);
        return false;
    }
    std::optional<Handle> car = system.GetEntityById(entity, true);
    if (!car) {
        // With no car there is nothing to hand back to physics, so just the records are dropped.
        ForgetCarFollowing(system, entity);
        return false;
    }
    EntityAttachment attachment;
    // The car exists but is not attached: the entry stays and its render delay keeps adapting, so
    // following can begin as soon as it is.
    if (!ReadEntityAttachment(car->Get(), attachment) || attachment.state != Layout::kAttached) {
        VehicleSnapshotBuffer::UpdateRenderDelay(state, dt);
        return true;
    }
    const auto& options = Options();
    bool second = options.vehicles_v2;
    // Covers options changed while a car is forced: the older scheme without forcing would
    // otherwise work on a car whose physics is still switched off.
    if (!second && !options.vehicledrive_force && VehicleForce::IsForced(entity)) ForgetCar(system, entity, car);
    // Set on every followed frame, so the next Insert uses the scheme now in force.
    state.jumpCheck = second;
    VehicleSnapshotBuffer::UpdateRenderDelay(state, dt);
    VehicleSample sample;
    // No sample yet is no reason to drop the car; its entry waits for more snapshots.
    if (!VehicleSnapshotBuffer::Sample(state, now, sample)) return true;
    if (!second) {
        OlderScheme(system, entity, *car, state, sample, dt, report);
        return true;
    }
    EntityPose current;  // the origin, unturned, when the transform cannot be read
    ReadTransformPose(attachment.transform, current);
    VehicleSyncV2(system, entity, *car, current, state, Point(sample.x, sample.y, sample.z), sample.orientation,
                  {sample.vx, sample.vy, sample.vz, 0}, sample.controls, now, dt, report);
    return true;
}

Engine::Quaternion BlendOrientation(const VehicleTimedMove& move, float f) {
    Engine::Quaternion a{move.fromOrientation.x, move.fromOrientation.y, move.fromOrientation.z, move.fromOrientation.w};
    Engine::Quaternion b{move.toOrientation.x, move.toOrientation.y, move.toOrientation.z, move.toOrientation.w};
    // q and -q are the same rotation; flipping one end makes the blend take the shorter way.
    if (Dot(a, b) < 0) b = {-b.i, -b.j, -b.k, -b.r};
    Engine::Quaternion q{a.i + (b.i - a.i) * f, a.j + (b.j - a.j) * f, a.k + (b.k - a.k) * f, a.r + (b.r - a.r) * f};
    float length = std::sqrt(Dot(q, q));
    // A straight blend between unit quaternions is shorter than 1 and has to be stretched back; a
    // length near 0 is left alone to avoid dividing by it.
    if (length > 0.00001f) q = {q.i / length, q.j / length, q.k / length, q.r / length};
    return q;
}

void WalkTimedMoves(NetworkGameSystem& system, float dt) {
    for (auto it = system.vehicleMoves.begin(); it != system.vehicleMoves.end();) {
        VehicleTimedMove& move = it->second;
        move.elapsed += dt;
        // Capped at 1, so a late frame ends on the target instead of beyond it: 0.55 s into a move
        // of 0.5 s gives 1.
        float f = std::min(move.elapsed / move.duration, 1.0f);
        std::optional<Handle> car = system.GetEntityById(it->first, true);
        if (!car) {
            // A move whose car is gone is dropped, not kept for its return.
            it = system.vehicleMoves.erase(it);
            continue;
        }
        Engine::Vector4 position = Point(move.from.x + (move.to.x - move.from.x) * f,
                                         move.from.y + (move.to.y - move.from.y) * f,
                                         move.from.z + (move.to.z - move.from.z) * f);
        Engine::Quaternion orientation = BlendOrientation(move, f);
        TeleportCar(system, *car, position, orientation);
        // The finished move is erased after its last teleport, so the end position has been
        // applied.
        it = f >= 1 ? system.vehicleMoves.erase(it) : std::next(it);
    }
}

}  // namespace

void ApplySteerWhenChanged(NetworkGameSystem& system, const Handle& car, VehicleSmoothingRecord& record, float steer) {
    // Skips just small changes near the centre. A wheel held at 0.5 is sent again every frame,
    // while one wavering between 0 and 0.02 is not. The negated comparisons also skip a steer that
    // is no number once a value has been sent.
    if (record.steerSent && !(std::fabs(steer - record.lastSteer) > kSteerChange) && !(std::fabs(steer) > kSteerCentre)) {
        return;
    }
    record.lastSteer = steer;
    record.steerSent = true;
    Handle vehicle = car;
    applyVehicleSteer.CallWith(&system, nullptr, vehicle, steer);
}

void PushPropsWhenDue(NetworkGameSystem& system, const Handle& car, VehicleSmoothingRecord& record,
                      Engine::Vector4 velocity, float dt) {
    const auto& options = Options();
    // Counts down even while no push is due, so a car that crosses the speed limit pushes at once
    // and then at most every 0.1 s.
    record.propsTimer -= dt;
    if (!options.vehicle_props || record.propsTimer > 0) return;
    float limit = options.vehicle_props_speed;
    // Compares squared horizontal speed, so falling does not count; the negation also rejects a
    // velocity that is no number.
    if (!(velocity.X * velocity.X + velocity.Y * velocity.Y > limit * limit)) return;
    record.propsTimer = 0.1f;
    Handle vehicle = car;
    Engine::Vector4 push{velocity.X, velocity.Y, velocity.Z, 0};
    float radius = options.vehicle_props_radius;
    pushPropsAhead.CallWith(&system, nullptr, vehicle, push, radius);
}

void UpdateRemoteVehicles(NetworkGameSystem& system, float dt) {
    SyncState& sync = SyncOf(system);
    RemoteCarsState& cars = sync.remoteCars;
    cars.reportTimer += dt;
    // One flag for the whole walk, so all followed cars report in the same frame, about every 3 s.
    bool report = cars.reportTimer >= kReportPeriod;
    if (report) cars.reportTimer = 0;
    sync.reports.pushCooldown = std::max(sync.reports.pushCooldown - dt, 0.0f);
    PushWorldVehicles(system, dt);
    RunOverRemotePuppets(system, dt);
    // Read once, so every car is sampled at the same server time.
    double now = ServerNow(sync.clock);
    for (auto it = sync.vehicles.begin(); it != sync.vehicles.end();) {
        bool keep = FollowCar(system, it->first, it->second, now, dt, report);
        // erase returns the following entry, which keeps the walk valid while cars drop out.
        it = keep ? std::next(it) : sync.vehicles.erase(it);
    }
    // Runs after the following, so for a car in both lists the timed move has the last word on its
    // position.
    WalkTimedMoves(system, dt);
}

void ErasePendingCarPlacement(NetworkGameSystem& system, Engine::EntityID car) { system.vehicleMoves.erase(car); }

// Drops the records without touching the car itself; ForgetCar adds the hand-back for a car that
// still exists.
void ForgetCarFollowing(NetworkGameSystem& system, Engine::EntityID car) {
    SyncState& sync = SyncOf(system);
    sync.remoteCars.smoothing.erase(car);
    ForgetFollowerRecord(system, car);
}

}  // namespace Vantorel
