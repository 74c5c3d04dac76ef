/*
 * Brings a remote car to the pose its caller worked out, one call of VehicleSyncV2 per car and
 * frame. The target is first corrected for the floor and for a riding player, then ChooseMode
 * compares it with the car's real pose. From that the car is set outright by HardSet, or Move
 * leaves it at rest, sets it or pushes it by force. A record per entity carries timers, rest state
 * and counters from frame to frame; Report prints the counters and starts them again.
 */
#include "plugin/sync/vehicles/follower.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/script_method.h"
#include "plugin/sync/common/rotation.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/car_calls.h"
#include "plugin/sync/vehicles/force.h"
#include "plugin/sync/vehicles/remote_vehicles.h"

namespace Vantorel {
namespace {

// Called every frame: each found once, not by name at every call.
constinit ScriptMethod vehicleSetup("VehicleSetup");
constinit ScriptMethod vehicleFloor("VehicleFloor");

using Handle = Engine::Handle<Engine::IScriptable>;

constexpr float kEpochPeriod = 0.25f;  // s
constexpr float kRestSpeed = 0.05f;    // m/s
constexpr float kRestMove = 0.05f;     // m the target may move before a rest ends
// After this many hard sets while the target stands still, the car is left where it is instead of
// being set forever.
constexpr uint32_t kRestAfterHardSets = 6;
// FollowFloor starts from -100000, below this limit, so a call that writes no height counts as no
// floor.
constexpr float kNoFloor = -50000;

// Follow pushes with a fixed strength, Pull with one that grows with the error, and Hard sets the
// car on its target.
enum class Mode { Follow, Pull, Hard };

unsigned long long Id(Engine::EntityID entity) { return static_cast<unsigned long long>(entity.hash); }

float Dot(Engine::Quaternion a, Engine::Quaternion b) { return a.i * b.i + a.j * b.j + a.k * b.k + a.r * b.r; }

// The absolute value makes q and -q, which are the same rotation, give no turn, so the result lies
// between 0 and 180. The limit of 1 keeps rounding from pushing acos out of its range; a dot of
// 0.7071 gives about 90 degrees. NaN passes through, and ChooseMode relies on seeing it.
float TurnDegrees(Engine::Quaternion a, Engine::Quaternion b) {
    return 2 * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f)) * 180 / std::numbers::pi_v<float>;
}

float Distance(Engine::Vector4 a, Engine::Vector4 b) {
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

// The velocity along the car's forward axis (the orientation's local y).
float ForwardSpeed(Engine::Quaternion q, Engine::Vector4 v) {
    // This is the y axis turned by q, times v: without rotation it is just v.Y, and it is negative
    // when the car rolls backwards.
    float x = q.i, y = q.j, z = q.k, w = q.r;
    return (1 - 2 * (x * x + z * z)) * v.Y + 2 * (x * y - z * w) * v.X + 2 * (x * w + y * z) * v.Z;
}

void Setup(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car, VehicleSyncRecord& record,
           const RemoteVehicleState& state) {
    // Set before the call, so the car is asked once even if it answers nothing and the fallbacks
    // below apply.
    record.setupDone = true;
    Engine::Vector4 setup{0, 0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(setup);
    Handle vehicle = car;
    vehicleSetup.CallWith(&system, &result, vehicle);
    // Below one gear the answer counts as missing and 6 is used.
    record.gears = setup.X >= 1 ? static_cast<int32_t>(setup.X) : 6;
    record.rpmMax = setup.Y;
    record.tireRadius = setup.Z > 0.1f ? setup.Z : Options().veh_wheel_radius;
    record.topSpeed = setup.W;
    record.wheelAngle = 0;
    // Jumps counted before this point do not ask for a hard set of their own.
    record.seenJumps = state.jumps;
    Log::Info("[vehv2] %llu: gears %d, rpm max %.0f, tire radius %.2f m, top gear speed %.1f", Id(entity), record.gears,
              record.rpmMax, record.tireRadius, record.topSpeed);
}

void CheckOwnerEpoch(NetworkGameSystem& system, Engine::EntityID entity, VehicleSyncRecord& record,
                     RemoteVehicleState& state, float dt) {
    record.epochTimer -= dt;
    if (record.epochTimer > 0) return;
    record.epochTimer = kEpochPeriod;
    std::optional<uint64_t> netId = system.FindRemoteNetId(entity);
    if (!netId) return;
    record.traffic = system.trafficCars.contains(*netId);
    auto found = system.ownerEpochs.find(*netId);
    if (found == system.ownerEpochs.end()) return;
    uint32_t epoch = found->second;
    // The first epoch seen is only stored; a hard set needs a change from a known one.
    if (record.ownerEpochKnown && epoch != record.ownerEpoch) {
        // The raised count makes ChooseMode pick Hard in this same frame, as it no longer equals
        // seenJumps. Dropping all but the newest sample keeps the path from being blended across
        // two owners.
        ++state.jumps;
        while (state.history.size() > 1) state.history.pop_front();
        state.settled = false;
        Log::Info("[vehv2] %llu: owner epoch %u -> %u, history dropped", Id(entity), record.ownerEpoch, epoch);
    }
    record.ownerEpoch = epoch;
    record.ownerEpochKnown = true;
}

// Step 5: raises a target that sank into the floor; false when the floor rule forbids forcing.
bool FollowFloor(NetworkGameSystem& system, const Handle& car, VehicleSyncRecord& record, Engine::Vector4& target,
                 float speed, float dt) {
    const auto& options = Options();
    if (!options.veh_ground) return true;
    record.floorTimer -= dt;
    if (record.floorTimer <= 0) {
        // The floor is asked for five times a second above 1 m/s and once a second otherwise; in
        // between, the last answer stands.
        record.floorTimer = speed > 1 ? 0.2f : 1.0f;
        float floor = -100000;
        Engine::ScriptArgument result = Engine::Arg(floor);
        Handle vehicle = car;
        Engine::Vector4 at{target.X, target.Y, target.Z, 1};
        vehicleFloor.CallWith(&system, &result, vehicle, at);
        record.floorZ = floor;
        record.floorKnown = std::isfinite(floor) && floor > kNoFloor;
    }
    // Only ever raises the target. With the floor at 10.0 and a sink of 0.2, a target at 9.5
    // becomes 9.8, while one at 9.9 stays.
    if (record.floorKnown && record.floorZ - options.veh_sink > target.Z) target.Z = record.floorZ - options.veh_sink;
    // Without a known floor Move sets the car in place rather than pushing it.
    return record.floorKnown;
}

// Step 7: while the local player rides in it, the car turns at most veh_ride_turn degrees a second.
Engine::Quaternion LeadWhileRidden(NetworkGameSystem& system, Engine::EntityID entity, VehicleSyncRecord& record,
                                   Engine::Quaternion current, Engine::Quaternion target, float dt) {
    const auto& options = Options();
    bool ridden = options.veh_ride_ghost && system.ridingRemoteCar == entity;
    // Getting in or out starts the led turn afresh, so an orientation from an earlier ride is not
    // reused.
    if (ridden != record.ridden) record.ledReady = false;
    record.ridden = ridden;
    if (!ridden) return target;
    if (!record.ledReady || !record.placed) {
        // Starts from where the car really points, so the first frame of a ride does not jerk; an
        // unplaced car has no useful orientation and takes the target's.
        record.ledOrientation = record.placed ? current : target;
        record.ledReady = true;
    }
    // A long frame counts as at most 0.1 s, so a stall does not allow one big turn.
    float maxTurn = std::max(options.veh_ride_turn, 0.0f) * std::clamp(dt, 0.0f, 0.1f);
    float angle = TurnDegrees(record.ledOrientation, target);
    // A broken or tiny angle goes straight to the target, which also keeps the division below away
    // from zero.
    if (!std::isfinite(angle) || angle <= maxTurn || angle < 0.001f) {
        record.ledOrientation = target;
    } else {
        // At 90 degrees a second and 0.02 s the limit is 1.8 degrees; with 20 degrees to go, the
        // blend is 0.09 of the way.
        record.ledOrientation = QuatSlerpNormalized(record.ledOrientation, target, maxTurn / angle);
    }
    float left = TurnDegrees(record.ledOrientation, target);
    if (std::isfinite(left)) record.turnLagMax = std::max(record.turnLagMax, left);
    return record.ledOrientation;
}

// Step 8; answers whether the ghost state changed on a placed car.
bool FollowGhost(VehicleSyncRecord& record, float speed, float dt) {
    if (Options().veh_traffic_ghost && record.traffic && !record.ridden) {
        // Speed turns the ghost on at once, but only slow time of veh_traffic_settle seconds in a
        // row turns it off, so a car creeping around 0.3 m/s does not flicker.
        if (speed >= 0.3f) {
            record.trafficMoving = true;
            record.trafficSettle = 0;
        } else {
            record.trafficSettle += std::max(dt, 0.0f);
            if (record.trafficSettle >= Options().veh_traffic_settle) record.trafficMoving = false;
        }
    } else {
        record.trafficSettle = 0;
        record.trafficMoving = false;
    }
    bool ghost = record.ridden || record.trafficMoving;
    // Compared before the new value is stored. Move uses the answer to skip its rest exits, so the
    // change can reach the car even when it stands still.
    bool changed = record.placed && ghost != record.ghost;
    record.ghost = ghost;
    if (record.trafficMoving) ++record.ghostFrames;
    return changed;
}

// The decision for a single frame, made by ChooseMode and read by HardSet and Move; what must last
// is kept in the record.
struct Placement {
    Mode mode = Mode::Follow;
    float strength = 1;
    float error = 0;
    float turn = 0;
    float hardLimit = 0;
    bool resting = false;
};

Placement ChooseMode(VehicleSyncRecord& record, const RemoteVehicleState& state, Engine::Vector4 current,
                     Engine::Vector4 target, Engine::Quaternion currentQ, Engine::Quaternion targetQ, float speed,
                     float dt) {
    const auto& options = Options();
    Placement p;
    p.error = Distance(current, target);
    p.turn = TurnDegrees(currentQ, targetQ);
    // Faster cars may lag further: with veh_hard 3 and veh_hard_speed 0.2, the limit at 20 m/s is
    // 7 m.
    p.hardLimit = options.veh_hard + options.veh_hard_speed * std::max(speed, 0.0f);
    // Values that are not finite must be tested first, because every comparison with NaN is false
    // and would pass for a small error.
    bool hard = !std::isfinite(p.error) || !std::isfinite(p.turn) || p.error > p.hardLimit ||
                std::fabs(p.turn) > options.veh_hard_angle || !record.placed || state.jumps != record.seenJumps;
    if (hard) {
        p.mode = Mode::Hard;
    } else if (p.error <= options.veh_soft) {
        p.strength = options.veh_factor;
    } else {
        // Runs from 0 at veh_soft to 1 at the hard limit. With 0.5 and 2.5 m, an error of 1.5 m
        // gives 0.5, so a factor of 0.2 and a pull of 0.6 make a strength of 0.4. The floor of
        // 0.01 guards against two equal limits.
        float r = std::clamp((p.error - options.veh_soft) / std::max(p.hardLimit - options.veh_soft, 0.01f), 0.0f, 1.0f);
        p.mode = Mode::Pull;
        p.strength = options.veh_factor + (std::max(options.veh_pull, options.veh_factor) - options.veh_factor) * r;
    }
    // Judged by the target's speed, not by how the car itself moves.
    p.resting = speed < kRestSpeed;
    if (!p.resting) {
        record.stuckTimer = 0;
        record.atRest = false;
        record.restHardSets = 0;
    } else if (record.atRest) {
        // A rest ends when the target has crept more than 5 cm from where the rest began, or when
        // the car is too far off.
        if (Distance(target, record.restPosition) > kRestMove || p.error > p.hardLimit) {
            record.atRest = false;
            record.restHardSets = 0;
        } else if (p.mode == Mode::Hard) {
            // The distance is fine, so a turn or a jump alone does not disturb a resting car; Move
            // then counts it as rest.
            p.mode = Mode::Follow;
            p.strength = options.veh_factor;
        }
    } else {
        // Time standing without a rest; Move clears it once the car is close enough and sets the
        // car when it grows past veh_stuck.
        record.stuckTimer += dt;
    }
    // Stored after the comparison above, so one jump asks for a hard set in one frame only.
    record.seenJumps = state.jumps;
    return p;
}

void HardSet(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car, VehicleSyncRecord& record,
             const Placement& p, Engine::Vector4 current, Engine::Vector4 target, Engine::Quaternion orientation,
             float speed) {
    // Hard sets keep veh_snap_hold seconds apart; until then the car is not moved at all.
    if (record.snapHold > 0) {
        ++record.wait;
        return;
    }
    record.snapHold = Options().veh_snap_hold;
    // The car still stands within 5 cm of where it was before the last hard set, though that set
    // should have moved it over a metre, so the set had no effect.
    if (record.lastWasHard && record.lastHardError > 1 && Distance(current, record.lastHardPosition) <= 0.05f) {
        if (record.unplaced == 0 && record.placed) {
            Log::Info("[vehv2] %llu: the placement did not take (the world around is still loading), placing again "
                      "without counting it as a hard set",
                      Id(entity));
        }
        ++record.unplaced;
        // Keeps the retry below from being logged and counted as a hard set; the flag is true
        // again by the end of this call.
        record.placed = false;
    }
    TeleportCar(system, car, target, orientation);
    if (record.placed) {
        Log::Info("[vehv2] %llu: hard set, error %.2f m (up %.2f), turn %.0f deg, %.1f m/s, floor %s %.2f under the "
                  "target%s",
                  Id(entity), p.error, target.Z - current.Z, p.turn, speed, record.floorKnown ? "yes" : "no",
                  record.floorKnown ? target.Z - record.floorZ : 0.0f,
                  record.ridden ? ", ridden: the turn stays led" : "");
        ++record.snap;
    }
    record.lastWasHard = true;
    // The position before the set, which the next hard set compares with to see whether this one
    // worked.
    record.lastHardPosition = current;
    record.lastHardError = p.error;
    record.placed = true;
    // The count goes up only while the target stands still, and ChooseMode clears it as soon as
    // the target moves.
    if (p.resting && ++record.restHardSets >= kRestAfterHardSets) {
        record.atRest = true;
        record.restPosition = target;
    }
}

void Move(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car, VehicleSyncRecord& record,
          const Placement& p, bool ghostChanged, bool mayForce, Engine::Vector4 target, Engine::Quaternion orientation,
          Engine::Vector4 velocity, float speed) {
    const auto& options = Options();
    // A frame without a hard set breaks the chain, so a later one is not taken for a retry.
    record.lastWasHard = false;
    if (p.resting && record.atRest && !ghostChanged) {
        ++record.rest;
        return;
    }
    // Close enough and standing: no force is spent on the last bit of error, and the stuck time
    // starts over.
    if (!record.atRest && !ghostChanged && speed < kRestSpeed && p.error < options.veh_rest && std::fabs(p.turn) < 8) {
        ++record.rest;
        record.stuckTimer = 0;
        return;
    }
    // The car has stood off its place too long, so it is set once and then rests, instead of being
    // pushed against whatever blocks it.
    if (p.resting && record.stuckTimer > options.veh_stuck) {
        TeleportCar(system, car, target, orientation);
        Log::Info("[vehv2] %llu: standing car did not reach its place for %.1f s (error %.2f m, turn %.0f deg), set "
                  "and left to rest",
                  Id(entity), options.veh_stuck, p.error, p.turn);
        record.atRest = true;
        record.stuckTimer = 0;
        record.restPosition = target;
        ++record.snap;
        return;
    }
    if (!mayForce) {
        TeleportCar(system, car, target, orientation);
        ++record.kinematic;
        return;
    }
    // Force aims ahead of the target along its velocity: 10 m/s with a lead of 0.1 s aims 1 m
    // further on. The teleports use the plain target.
    Engine::Vector4 led{target.X + options.veh_lead * velocity.X, target.Y + options.veh_lead * velocity.Y,
                        target.Z + options.veh_lead * velocity.Z, 1};
    // When the force cannot be applied the car is set instead, and counted as kinematic rather
    // than as followed.
    if (!VehicleForce::Apply(car, entity, led, orientation, p.strength, options.veh_body && !record.ghost, options.veh_simple)) {
        TeleportCar(system, car, target, orientation);
        ++record.kinematic;
        return;
    }
    ++(p.mode == Mode::Pull ? record.pull : record.follow);
}

void Report(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car, VehicleSyncRecord& record,
            const RemoteVehicleState& state, const VehicleSnapshot& sample, float speed, float forward, double now) {
    const auto& options = Options();
    // Without the diagnostic option, a car that only followed or rested prints nothing.
    bool summary = options.veh_diag || record.snap || record.kinematic || record.pull;
    float bodySpeed = summary ? CarBodySpeed(system, car) : -1;
    if (options.veh_diag) {
        int32_t bits = CarProbeBits(system, car);
        // A negative answer shows every flag as -1, which sets unknown apart from off.
        auto bit = [bits](int i) { return bits < 0 ? -1 : (bits >> i) & 1; };
        Log::Info("[vehdiag] %llu v2: %.1f m/s, body %.1f, air %d skid %d traffic %d scene %d engine %d centered %d on "
                  "%d parked %d, lights %d",
                  Id(entity), speed, bodySpeed, bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7),
                  record.lights);
    }
    if (summary) {
        Log::Info("[vehv2] %llu: %.1f m/s (body %.1f), error avg %.2f max %.2f m over %u frames, follow %u pull %u snap %u "
                  "wait %u kinematic %u rest %u, floor %s, gear %d, rpm %.0f, steer %.2f, wheel %.2f rad at %.1f rad/s, "
                  "board %u writes %u overwritten, delay %.0f ms, newest %.0f ms, epoch %u/%u, body %d simple %d, "
                  "ridden %d, turn lag max %.0f deg, traffic %d ghost %u unplaced %u",
                  Id(entity), speed, bodySpeed, record.frames ? record.errorSum / record.frames : 0.0f, record.errorMax,
                  record.frames, record.follow, record.pull, record.snap, record.wait, record.kinematic, record.rest,
                  record.floorKnown ? "yes" : "no", record.gear, sample.rpm, sample.steer, record.wheelAngle,
                  forward / std::clamp(record.tireRadius, 0.15f, 1.5f), record.boardWrites, record.boardOverwritten,
                  state.renderDelay * 1000, VehicleSnapshotBuffer::LagPastNewest(state, now) * 1000, state.jumps,
                  record.ownerEpoch, options.veh_body && !record.ghost ? 1 : 0, options.veh_simple ? 1 : 0,
                  record.ridden ? 1 : 0, record.turnLagMax, record.traffic ? 1 : 0, record.ghostFrames,
                  record.unplaced);
    }
    // Cleared even when nothing was printed, so the numbers cover a single report interval.
    record.errorSum = record.errorMax = record.turnLagMax = 0;
    record.frames = record.follow = record.pull = record.snap = record.wait = record.kinematic = record.rest = 0;
    record.boardWrites = record.boardOverwritten = record.ghostFrames = record.unplaced = 0;
}

}  // namespace

void VehicleSyncV2(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car, const EntityPose& current,
                   RemoteVehicleState& state, Engine::Vector4 position, Engine::Quaternion orientation,
                   Engine::Vector4 velocity, const VehicleSnapshot& sample, double now, float dt, bool report) {
    SyncState& sync = SyncOf(system);
    // The first call for an entity makes its record, which Setup then fills.
    VehicleSyncRecord& record = sync.followers[entity];
    float speed = std::sqrt(velocity.X * velocity.X + velocity.Y * velocity.Y + velocity.Z * velocity.Z);
    float forward = ForwardSpeed(orientation, velocity);
    if (!record.setupDone) Setup(system, entity, car, record, state);
    CheckOwnerEpoch(system, entity, record, state, dt);
    FollowWheelsAndGear(system, entity, car, record, state, sample, forward, now, dt);
    Engine::Vector4 target{position.X, position.Y, position.Z, 1};
    bool mayForce = FollowFloor(system, car, record, target, speed, dt) || !Options().veh_ground;
    // Has to come before FollowGhost, which reads the ridden flag set here. The led orientation
    // also replaces the target below, so a ridden car that turns slowly is not hard set for
    // lagging behind the real turn.
    Engine::Quaternion targetQ = LeadWhileRidden(system, entity, record, current.orientation, orientation, dt);
    bool ghostChanged = FollowGhost(record, speed, dt);
    Placement p = ChooseMode(record, state, current.position, target, current.orientation, targetQ, speed, dt);
    // Frames with a hard set are left out, so one big jump does not spoil the average error.
    if (p.mode != Mode::Hard && record.placed) {
        record.errorSum += p.error;
        record.errorMax = std::max(record.errorMax, p.error);
        ++record.frames;
    }
    // Counted down before HardSet looks at it, and never below zero.
    record.snapHold = std::max(record.snapHold - dt, 0.0f);
    if (p.mode == Mode::Hard) {
        HardSet(system, entity, car, record, p, current.position, target, targetQ, speed);
    } else {
        Move(system, entity, car, record, p, ghostChanged, mayForce, target, targetQ, velocity, speed);
    }
    VehicleSmoothingRecord& smoothing = sync.remoteCars.smoothing[entity];
    ApplySteerWhenChanged(system, car, smoothing, sample.steer);
    FollowBoardLightsEngine(system, car, record, state, sample, forward, now, dt);
    PushPropsWhenDue(system, car, smoothing, velocity, dt);
    // Comes last so that the counters include this frame before they are cleared.
    if (report) Report(system, entity, car, record, state, sample, speed, forward, now);
}

// Drops timers, rest and ghost state together; a later sync of the same entity begins with a new
// record.
void ForgetFollowerRecord(NetworkGameSystem& system, Engine::EntityID entity) { SyncOf(system).followers.erase(entity); }

}  // namespace Vantorel
