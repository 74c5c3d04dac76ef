/*
 * Moves the cars in each world step and holds the engine functions that steer or switch them.
 * Those functions mostly just write to the car's motion state; a placement waits there until
 * StepVehicles takes it up, and takes precedence over the car's own velocity. A car that was moved
 * from outside since the last step stays where it was put for that step. Placements and most
 * switches are also copied into one process-wide record while recording is on.
 */
#include "platform/engine/vehicle_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_world.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

// Placement positions are integers in these steps: 1310720 stands for 10 m.
constexpr float kFixedPointScale = 131072.0f;  // 2^17 steps a metre
// Strength 1 over a frame of 1/60 s gives 30 * 1 / 60 = 0.5, half of the remaining way.
constexpr float kPullRate = 30.0f;              // share of the way a second per unit of strength
constexpr float kCoastBraking = 3.0f;           // m/s^2 once nobody drives

struct Recording {
    bool on = false;
    VehicleEngineCallRecord calls;
};

Recording& Recorded() {
    static Recording recording;
    return recording;
}

void RecordSwitch(std::string text) {
    if (Recorded().on) Recorded().calls.switches.push_back(std::move(text));
}

// Written as a negated comparison so that a NaN length also falls back to the identity rotation,
// as a near-zero one does.
Quaternion Normalized(Quaternion q) {
    float length = std::sqrt(q.i * q.i + q.j * q.j + q.k * q.k + q.r * q.r);
    if (!(length > 1e-6f)) return {0, 0, 0, 1};
    return {q.i / length, q.j / length, q.k / length, q.r / length};
}

// Turns `from` the share of the way to `to`, the short way round.
Quaternion TurnToward(Quaternion from, Quaternion to, float share) {
    float dot = from.i * to.i + from.j * to.j + from.k * to.k + from.r * to.r;
    // q and -q are the same rotation; flipping the target when the dot product is negative avoids
    // blending through the long way round.
    float sign = dot < 0 ? -1.0f : 1.0f;
    return Normalized({from.i + (sign * to.i - from.i) * share, from.j + (sign * to.j - from.j) * share,
                       from.k + (sign * to.k - from.k) * share, from.r + (sign * to.r - from.r) * share});
}

void MoveTowardPlacement(VehicleObject& car, float dt) {
    VehicleMotion& motion = car.motion;
    // Cleared before the move, so one request acts in one step and the caller must ask again for
    // the next.
    motion.placementAsked = false;
    float share = std::clamp(kPullRate * motion.strength * dt, 0.0f, 1.0f);
    const WorldTransform& t = motion.placement;
    Vector4 at = car.WorldPosition();
    Vector4 target{t.position[0] / kFixedPointScale, t.position[1] / kFixedPointScale,
                   t.position[2] / kFixedPointScale, 1};
    car.SetWorldPosition({at.X + (target.X - at.X) * share, at.Y + (target.Y - at.Y) * share,
                          at.Z + (target.Z - at.Z) * share, 1});
    Quaternion to{t.orientation[0], t.orientation[1], t.orientation[2], t.orientation[3]};
    car.SetWorldOrientation(TurnToward(car.WorldOrientation(), Normalized(to), share));
}

void SlowDown(Vector4& velocity, float dt) {
    float speed = std::sqrt(velocity.X * velocity.X + velocity.Y * velocity.Y + velocity.Z * velocity.Z);
    if (!(speed > 0)) return;
    // The floor at zero keeps the car from rolling backwards: at 0.03 m/s a frame of 1/60 s would
    // take off 0.05. The early return above prevents a division by zero.
    float scale = std::max(speed - kCoastBraking * dt, 0.0f) / speed;
    velocity = {velocity.X * scale, velocity.Y * scale, velocity.Z * scale, 0};
}

void MoveByItsOwnVelocity(VehicleObject& car, float dt) {
    VehicleMotion& motion = car.motion;
    if (!motion.driven) SlowDown(motion.velocity, dt);
    const Vector4& v = motion.velocity;
    if (v.X == 0 && v.Y == 0 && v.Z == 0) return;
    Vector4 at = car.WorldPosition();
    car.SetWorldPosition({at.X + v.X * dt, at.Y + v.Y * dt, at.Z + v.Z * dt, 1});
}

// Moved since the last step by something else (a teleport, a script).
bool MovedSinceLastStep(const VehicleObject& car) {
    // Without a valid start position there is nothing to compare with, so the car counts as not
    // moved. The comparison below is exact, so the smallest shift from outside counts.
    if (!car.stepStartValid) return false;
    Vector4 at = car.WorldPosition();
    return at.X != car.stepStart.X || at.Y != car.stepStart.Y || at.Z != car.stepStart.Z;
}

// A car moved from outside skips its velocity for this step and, as the braking is done in the
// same branch, does not slow down either. The wheels turn in all cases.
void StepVehicle(VehicleObject& car, float dt) {
    if (car.motion.placementAsked) {
        MoveTowardPlacement(car, dt);
    } else if (!MovedSinceLastStep(car)) {
        MoveByItsOwnVelocity(car, dt);
    }
    if (car.wheelPhysics) IntegrateWheels(car.wheelPhysics, dt);
}

}  // namespace

// The transform is copied, so the caller's may go away after the call. A second request before the
// step replaces the first, while the record keeps both.
void PlaceVehicle(void* car, const WorldTransform* transform, float strength) {
    auto* vehicle = static_cast<VehicleObject*>(car);
    vehicle->motion.placementAsked = true;
    vehicle->motion.placement = *transform;
    vehicle->motion.strength = strength;
    if (Recorded().on) Recorded().calls.placements.push_back({vehicle, *transform, strength});
}

// Flags other than the body's change nothing on the car, and the record shows them as "flag" and
// the state, without their number.
void SetVehiclePhysicsFlag(void* car, uint32_t flag, bool on) {
    if (flag == kVehiclePhysicsBodyFlag) static_cast<VehicleObject*>(car)->motion.bodyOn = on;
    RecordSwitch((flag == kVehiclePhysicsBodyFlag ? "body " : "flag ") + std::to_string(on));
}

void SwitchVehicleControl(void* car, bool on) {
    static_cast<VehicleObject*>(car)->motion.ownControl = on;
    RecordSwitch("control " + std::to_string(on));
}

void SetSimpleMovement(VehicleObject& car, bool on) {
    car.motion.simpleMovement = on;
    RecordSwitch("simple " + std::to_string(on));
}

void ReleaseVehicleFromTraffic(void* car) {
    static_cast<VehicleObject*>(car)->motion.trafficSlot = false;
    RecordSwitch("release");
}

void StepVehicles(float dt) {
    for (const Handle<Entity>& entity : WorldEntities()) {
        if (auto* car = dynamic_cast<VehicleObject*>(entity.Get())) StepVehicle(*car, dt);
    }
}

void HasTrafficSlot(IScriptable* car, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = static_cast<VehicleObject*>(car)->motion.trafficSlot;
}

void EnableTransformUpdates(IScriptable* car, StackFrame* frame, void*, IType*) {
    bool on = false;
    frame->ReadArgument(&on);
    frame->SkipEndOfArguments();
    static_cast<VehicleObject*>(car)->motion.transformUpdates = on;
}

void PhysicsWakeUp(IScriptable* car, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    ++static_cast<VehicleObject*>(car)->motion.wakeUps;
}

// The record is emptied when recording is turned off too, so read it before that.
void RecordVehicleEngineCalls(bool on) {
    Recorded().on = on;
    Recorded().calls = {};
}

VehicleEngineCallRecord& VehicleEngineCalls() { return Recorded().calls; }

}  // namespace Engine
