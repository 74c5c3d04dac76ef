/*
 * Turns the sample of a remote car into what a bystander sees: turning wheels, gear, dashboard,
 * lights and a running engine. FollowWheelsAndGear stores the angle and gear in the car's record,
 * and Board reads that gear, so it has to run before FollowBoardLightsEngine for the board to show
 * the same frame. The record also holds what was last sent, which keeps most script calls down to
 * real changes; the engine state is repeated on a timer instead.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/script_method.h"
#include "plugin/sync/vehicles/follower.h"
#include "plugin/sync/vehicles/wheels.h"

namespace Vantorel {
namespace {

// Called every frame: each found once, not by name at every call.
constinit ScriptMethod applyVehicleWheels("ApplyVehicleWheels");
constinit ScriptMethod applyVehicleBoard("ApplyVehicleBoard");
constinit ScriptMethod applyVehicleLights("ApplyVehicleLights");
constinit ScriptMethod applyVehicleEngine("ApplyVehicleEngine");

using Handle = Engine::Handle<Engine::IScriptable>;

constexpr double kStaleControls = 0.35;  // s past the newest snapshot: its steer and brake are old
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Off for the whole process once the scripts lack the method.
std::atomic<bool> scriptWheelsOff{false};

bool ControlsStale(const RemoteVehicleState& state, double now) {
    return !state.history.empty() && VehicleSnapshotBuffer::LagPastNewest(state, now) > kStaleControls;
}

// Negative and non-finite angles become 0, which matters because a negative number in
// lastWheelDegrees stands for "nothing sent yet".
float WheelDegrees(float angle) {
    float degrees = std::fmod(angle * 180 / std::numbers::pi_v<float>, 360.0f);
    if (!std::isfinite(degrees) || degrees < 0 || degrees > 360) return 0;
    return degrees;
}

void ScriptWheels(NetworkGameSystem& system, const Handle& car, VehicleSyncRecord& record) {
    // Bit 2 of the option selects this script path; WriteRemoteWheels runs for any value but 0.
    if (!(Options().veh_wheels & 2) || scriptWheelsOff.load()) return;
    float degrees = WheelDegrees(record.wheelAngle);
    if (record.lastWheelDegrees >= 0) {
        float difference = std::fabs(record.lastWheelDegrees - degrees);
        // Takes the short way round the circle: from 359 to 1 degree is 2, not 358. The comparison
        // is with the angle last sent, so slow turning adds up until it passes 1 degree.
        if (difference > 180) difference = 360 - difference;
        if (difference <= 1) return;
    }
    record.lastWheelDegrees = degrees;
    Handle vehicle = car;
    if (applyVehicleWheels.CallWith(&system, nullptr, vehicle, degrees)) return;
    // The exchange lets just the first failed call write the warning.
    if (!scriptWheelsOff.exchange(true)) {
        Log::Warning("[wheels] the scripts have no ApplyVehicleWheels(entity, degrees), the script input stays off");
    }
}

void Board(NetworkGameSystem& system, const Handle& car, VehicleSyncRecord& record, float rpm, float forward,
           float dt) {
    // Runs on below zero while nothing changes, so the first change after a quiet spell is written
    // at once; after that writes are at least 0.1 s apart.
    record.boardTimer -= dt;
    int32_t gear = std::max(record.gear, 0);
    bool changed = std::fabs(rpm - record.lastRpm) > 10 || std::fabs(forward - record.lastForward) > 0.05f ||
                   gear != record.lastGear;
    if (record.boardTimer > 0 || !changed) return;
    record.boardTimer = 0.1f;
    // Handed to the script as the place for its result. If it stays -1, the check below does not
    // count an overwrite.
    float before = -1;
    Engine::ScriptArgument result = Engine::Arg(before);
    Handle vehicle = car;
    float rpmMax = record.rpmMax;
    applyVehicleBoard.CallWith(&system, &result, vehicle, forward, rpm, gear, rpmMax);
    // The value found differs from the one written last by more than 1, so something else wrote
    // the board in between.
    if (record.lastRpm >= 0 && before >= 0 && std::fabs(before - record.lastRpm) > 1) ++record.boardOverwritten;
    ++record.boardWrites;
    record.lastRpm = rpm;
    record.lastForward = forward;
    record.lastGear = gear;
}

void Lights(NetworkGameSystem& system, const Handle& car, VehicleSyncRecord& record, const RemoteVehicleState& state,
            const VehicleSnapshot& sample, float forward, double now) {
    float brakeValue = ControlsStale(state, now) ? 0 : sample.brake;
    bool brake = brakeValue > 0.1f;
    bool reverse = forward < -0.5f;
    // Brake is 1 and reverse is 2: rolling back at 1 m/s with the brake pressed gives 3. Stale
    // controls release the brake, while reverse follows the motion.
    int32_t bits = (reverse ? 2 : 0) + (brake ? 1 : 0);
    if (bits == record.lights) return;
    record.lights = bits;
    Handle vehicle = car;
    applyVehicleLights.CallWith(&system, nullptr, vehicle, brake, reverse);
}

void SwitchEngine(NetworkGameSystem& system, const Handle& car, VehicleSyncRecord& record, float rpm, float dt) {
    record.engineTimer -= dt;
    if (record.engineTimer > 0) return;
    // Sent again every half second even when unchanged, unlike the lights.
    record.engineTimer = 0.5f;
    bool on = rpm > 1;
    record.engineOn = on ? 1 : 0;
    Handle vehicle = car;
    applyVehicleEngine.CallWith(&system, nullptr, vehicle, on);
}

}  // namespace

// Speed over radius is the turning rate: 10 m/s on a 0.35 m tyre for 0.02 s adds about 0.57 rad.
// The clamp keeps a radius of 0 from dividing by zero, and the result stays between 0 and a full
// turn.
float AdvanceWheelAngle(float angle, float forward, float radius, float dt) {
    float next = std::fmod(angle + forward / std::clamp(radius, 0.15f, 1.5f) * dt, kTwoPi);
    if (next < 0) next += kTwoPi;
    return std::isfinite(next) ? next : 0;
}

// Splits the top speed into equal steps, with some slack so that the gear does not flicker at a
// border. With 50 m/s and 5 gears a step is 10 m/s: gear 2 holds up to 22 m/s, and gear 3 holds
// down to 18 m/s. Outside the slack the ideal gear is taken directly, even several gears away.
int32_t GearFor(const VehicleSyncRecord& record, float forward) {
    const auto& options = Options();
    float top = record.topSpeed > 5 && record.topSpeed < 150 ? record.topSpeed : options.veh_top_speed;
    if (forward < -0.5f) return -1;
    // Reverse starts below -0.5 m/s and holds until -0.1 m/s, so -0.3 m/s keeps -1 but leaves a
    // car in neutral at 0.
    if (forward < 0.3f) return record.gear == -1 && forward < -0.1f ? -1 : 0;
    int32_t n = std::clamp(record.gears, 1, 10);
    float step = std::max(top, 4.0f) / static_cast<float>(n);
    int32_t ideal = std::clamp(static_cast<int32_t>(forward / step) + 1, 1, n);
    int32_t g = record.gear;
    bool keep = g >= 1 && g <= n && g != ideal && step * static_cast<float>(g - 1) * 0.9f <= forward &&
                forward <= step * static_cast<float>(g) * 1.1f;
    return keep ? g : ideal;
}

void FollowWheelsAndGear(NetworkGameSystem& system, Engine::EntityID entity, const Handle& car,
                         VehicleSyncRecord& record, const RemoteVehicleState& state, const VehicleSnapshot& sample,
                         float forward, double now, float dt) {
    // Advanced even with the wheels option off, so the angle is current when it is switched on.
    record.wheelAngle = AdvanceWheelAngle(record.wheelAngle, forward, record.tireRadius, dt);
    if (Options().veh_wheels != 0) {
        float steer = ControlsStale(state, now) ? 0 : sample.steer;
        WriteRemoteWheels(car, entity, record.wheelAngle, forward, steer, record.tireRadius, dt);
        ScriptWheels(system, car, record);
    }
    record.gear = GearFor(record, forward);
}

void FollowBoardLightsEngine(NetworkGameSystem& system, const Handle& car, VehicleSyncRecord& record,
                             const RemoteVehicleState& state, const VehicleSnapshot& sample, float forward, double now,
                             float dt) {
    const auto& options = Options();
    if (options.veh_board) Board(system, car, record, sample.rpm, forward, dt);
    if (options.veh_lights) Lights(system, car, record, state, sample, forward, now);
    if (options.veh_engine) SwitchEngine(system, car, record, sample.rpm, dt);
}

}  // namespace Vantorel
