/*
 * Sets up a car's wheel physics, turns its wheels over time and answers queries about them. The
 * constructor ties the object to its kind's class table and its car, and the integrator then
 * advances each wheel's angle from its spin. Functions that take a pointer accept null and do
 * nothing or answer zero or false.
 */
#include "platform/engine/vehicle_wheels.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_world.h"

namespace Engine {
namespace {

constexpr size_t kClassSlots = 8;
constexpr float kDegreesPerRadian = 57.29578f;

struct WheelClassTable {
    const void* slots[kClassSlots] = {};
};

// The tables are static, so their addresses stay fixed and can identify the kind.
WheelClassTable& TableOf(WheelPhysics::Kind kind) {
    static WheelClassTable car;
    static WheelClassTable bike;
    return kind == WheelPhysics::Kind::Car ? car : bike;
}

}  // namespace

WheelPhysics::WheelPhysics(VehicleObject* vehicle, Kind kind, uint32_t wheels, float radius) {
    SetClassTable(WheelPhysicsClassTable(kind));
    SetVehicle(vehicle);
    SetActive(true);
    SetWheelCount(wheels);
    SetRadiusCount(wheels);
    // The counts keep the number given, but only four radii have room.
    for (uint32_t i = 0; i < std::min(wheels, kMaxWheels); ++i) SetRadius(i, radius);
}

const void* WheelPhysicsClassTable(WheelPhysics::Kind kind) { return &TableOf(kind); }

void SetWheelIntegratorEntry(uintptr_t integrator) {
    for (auto kind : {WheelPhysics::Kind::Car, WheelPhysics::Kind::Bike}) {
        TableOf(kind).slots[WheelPhysics::kIntegratorSlot] = reinterpret_cast<const void*>(integrator);
    }
}

void IntegrateWheels(WheelPhysics* wheels, float dt) {
    if (!wheels || !wheels->Active() || !std::isfinite(dt) || dt <= 0) return;
    for (uint32_t i = 0; i < std::min(wheels->WheelCount(), WheelPhysics::kMaxWheels); ++i) {
        // From 350 degrees, a spin of 1 rad/s over 0.5 s adds about 28.65, and 378.65 wraps to
        // 18.65.
        float angle = std::fmod(wheels->Angle(i) + wheels->Spin(i) * dt * kDegreesPerRadian, 360.0f);
        // fmod keeps the sign, so -10 becomes 350; a non-finite angle restarts at 0.
        wheels->SetAngle(i, std::isfinite(angle) ? (angle < 0 ? angle + 360 : angle) : 0);
    }
}

uint32_t WheelRange(const WheelPhysics* wheels) { return wheels ? wheels->WheelCount() : 0; }

bool WheelsActive(const WheelPhysics* wheels) { return wheels && wheels->Active(); }

void SetSteeringInput(VehicleObject* car, float input) {
    if (!car) return;
    // Infinity centres the steering, like NaN, rather than clamping to full lock.
    car->steeringInput = std::isfinite(input) ? std::clamp(input, -1.0f, 1.0f) : 0;
}

float TireRadius(const WheelPhysics* wheels, uint32_t wheel) {
    if (!wheels || wheel >= std::min(wheels->RadiusCount(), WheelPhysics::kMaxWheels)) return 0;
    return wheels->Radius(wheel);
}

}  // namespace Engine
