/*
 * Samples the local player once a frame and queues its state for the server. SampleLocalState adds
 * up the send timer and picks the car or the on-foot path; both share the LocalSampler kept in the
 * sync state, and each resets what the other would misread after a change of path. EndPeriod comes
 * before a message is built, because the car's turn rate is divided by the period it records.
 * GetLocalPlayerTransform answers from the same motion state without changing it.
 */
#include "plugin/sync/remoteworld/local_state.h"

#include <cmath>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/options.h"
#include "plugin/core/features/player_action_tracker.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/rotation.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/world_vehicles.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

// The least time between periodic sends. Frames of 1/60 s pass it at the third frame, so they send
// every 0.05 s.
constexpr float kSendPeriod = 0.04f;  // s

// W is not looked at, since the messages carry only X, Y and Z.
bool IsFinite(Engine::Vector4 v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

bool IsFinite(Engine::Quaternion q) {
    return std::isfinite(q.i) && std::isfinite(q.j) && std::isfinite(q.k) && std::isfinite(q.r);
}

// The send period's length is what a due send measures its rates by.
void EndPeriod(NetworkGameSystem& system, LocalSampler& sampler) {
    // The time that really passed, for example 0.05 s after three frames of 1/60 s, not the
    // nominal 0.04 s.
    system.localSampleTime = sampler.sendTimer;
    sampler.sendTimer = 0;
}

// An empty result means the script call failed, which callers must be able to tell from flags that
// are really 0.
std::optional<int32_t> MoveFlags(NetworkGameSystem& system) {
    int32_t flags = 0;
    Engine::ScriptArgument result = Engine::Arg(flags);
    if (!CallScriptMethodWith(&system, "LocalMoveFlags", &result)) return std::nullopt;
    return flags;
}

int32_t FlagsForSend(NetworkGameSystem& system, std::optional<int32_t> read) {
    // Prefers the flags already read this frame. Without gait_intent none were read, so they are
    // asked for here; if that fails, only the crouch bit can be recovered, and airborne, sprint
    // and held walk count as off.
    if (read) return *read;
    if (std::optional<int32_t> now = MoveFlags(system)) return *now;
    bool crouching = false;
    Engine::ScriptArgument result = Engine::Arg(crouching);
    CallScriptMethodWith(&system, "IsLocalCrouching", &result);
    return crouching ? kMoveCrouch : 0;
}

// The angular velocity of a car from its orientation now and at the last send.
Wire::Vec3 AngularVelocity(LocalSampler& sampler, Engine::Quaternion q, float period) {
    Wire::Vec3 omega;
    if (sampler.previousOrientationValid) {
        Engine::Quaternion p = sampler.previousOrientation;
        // For a unit quaternion the conjugate is the inverse, so `rel` is the turn from the
        // previous orientation to this one.
        Engine::Quaternion rel = QuatMul(q, {-p.i, -p.j, -p.k, p.r});
        // q and -q are the same orientation. A negative dot product means `rel` describes the long
        // way round, and negating it gives the short turn.
        if (q.i * p.i + q.j * p.j + q.k * p.k + q.r * p.r < 0) rel = {-rel.i, -rel.j, -rel.k, -rel.r};
        // The vector part is the axis times the sine of half the angle, close to half the angle
        // for small turns, hence the 2. Six degrees in 0.05 s give 2 * sin(3 degrees) / 0.05,
        // about 2.09 rad/s. The floor of 1 ms avoids a division by zero.
        float scale = 2 / std::max(period, 0.001f);
        omega = {rel.i * scale, rel.j * scale, rel.k * scale};
    }
    sampler.previousOrientation = q;
    sampler.previousOrientationValid = true;
    return omega;
}

void SampleCar(NetworkGameSystem& system, LocalSampler& sampler, bool due) {
    LocalMotionState& motion = sampler.motion;
    // Done on each frame in a car, due or not, so that the first sample after getting out starts
    // afresh instead of measuring a jump from where the player got in.
    motion.initialised = motion.moving = false;
    motion.gait = 0;
    if (!due) return;
    EndPeriod(system, sampler);
    Handle car = system.mountedVehicle;
    Engine::Vector4 position = GetEntityWorldPosition(car.Get());
    Engine::Quaternion q = GetEntityWorldOrientation(car.Get());
    Engine::Vector4 velocity{0, 0, 0, 0};
    Engine::ScriptArgument velocityResult = Engine::Arg(velocity);
    CallScriptMethodWith(car.Get(), "GetLinearVelocity", &velocityResult);
    // The period has already ended, so a reading that is not finite skips this send and the next
    // attempt waits a full period.
    if (!IsFinite(position) || !IsFinite(q) || !IsFinite(velocity)) return;
    Wire::ServerBound::LocalTransform record;
    record.position = {position.X, position.Y, position.Z};
    record.qx = q.i;
    record.qy = q.j;
    record.qz = q.k;
    record.qw = q.r;
    record.velocity = {velocity.X, velocity.Y, velocity.Z};
    record.speed = std::sqrt(velocity.X * velocity.X + velocity.Y * velocity.Y + velocity.Z * velocity.Z);
    record.angularVelocity = AngularVelocity(sampler, q, system.localSampleTime);
    if (auto* tracker = static_cast<PlayerActionTracker*>(system.playerActionTracker.Get())) {
        // Each input is loaded by itself; relaxed order promises nothing about the three belonging
        // to the same moment.
        record.steer = tracker->steer.load(std::memory_order_relaxed);
        record.throttle = tracker->throttle.load(std::memory_order_relaxed);
        record.brake = tracker->brake.load(std::memory_order_relaxed);
    }
    Engine::ScriptArgument rpmResult = Engine::Arg(record.rpm);
    CallScriptMethodWith(&system, "LocalVehicleRpm", &rpmResult, car);
    if (!std::isfinite(record.rpm)) record.rpm = 0;
    record.timeMs = static_cast<uint32_t>(LocalClockMs(SyncOf(system).clock));
    // Only a car with a known network id is reported as a world car; an epoch that is not on
    // record goes out as 0.
    if (system.drivenWorldCar.hash != 0) {
        if (std::optional<uint64_t> netId = system.FindRemoteNetId(system.drivenWorldCar)) {
            record.worldCarId = *netId;
            auto epoch = system.ownerEpochs.find(*netId);
            record.ownerEpoch = epoch == system.ownerEpochs.end() ? 0 : epoch->second;
        }
    }
    system.EnqueueMessage(static_cast<uint8_t>(record.kChannel), record);
}

void SampleOnFoot(NetworkGameSystem& system, LocalSampler& sampler, bool due, float dt) {
    LocalMotionState& motion = sampler.motion;
    Handle player = GetLocalPlayerObject();
    Engine::Vector4 position = GetEntityWorldPosition(player.Get());
    if (!player || !IsFinite(position)) {
        // Without this, a player who comes back elsewhere would be measured against the old place.
        motion.initialised = false;
        if (due) EndPeriod(system, sampler);
        return;
    }
    // Has to run before the test for a due send, because starts and stops are looked for on each
    // frame.
    bool trigger = AdvanceLocalMotion(motion, position, dt);
    bool gaitIntent = Options().gait_intent;
    std::optional<int32_t> flagsRead;
    if (gaitIntent) {
        flagsRead = MoveFlags(system);
        // A failed read keeps the last intent, so it does not look like a released key and set off
        // a send.
        int32_t intent = flagsRead ? *flagsRead & kMoveIntentMask : motion.lastIntentFlags;
        // While the player stands still the class is 0 whatever the intent, so a change is stored
        // but not sent at once.
        if (intent != motion.lastIntentFlags && motion.moving) trigger = true;
        motion.lastIntentFlags = intent;
    }
    if (!due && !trigger) return;
    // A triggered send restarts the period too, so the next periodic one follows a full period
    // later.
    EndPeriod(system, sampler);
    float yaw = CallToEulerAngles(GetEntityWorldOrientation(player.Get())).Yaw;
    // The next car's first send must not measure a turn from an orientation taken before this
    // walk.
    sampler.previousOrientationValid = false;
    int32_t flags = FlagsForSend(system, flagsRead);
    // Stored only when a state is sent, so the hysteresis works from the class the server was last
    // given, not from one computed between sends.
    motion.gait = LocalGaitClass(motion, flags, gaitIntent);
    Engine::Vector4 aim{0, yaw, 0, 0};
    Engine::ScriptArgument aimResult = Engine::Arg(aim);
    if (!CallScriptMethodWith(&system, "LocalAim", &aimResult) || !std::isfinite(aim.X) || !std::isfinite(aim.Y)) {
        // One bad component discards both: the aim falls back to level, along the body's heading.
        aim = {0, yaw, 0, 0};
    }
    Wire::ServerBound::LocalState record;
    record.position = {position.X, position.Y, position.Z};
    record.yaw = yaw;
    record.crouching = (flags & kMoveCrouch) != 0;
    record.gait = motion.gait;
    record.airborne = (flags & kMoveAirborne) != 0;
    record.aimPitch = aim.X;
    record.aimYaw = aim.Y;
    record.timeMs = static_cast<uint32_t>(LocalClockMs(SyncOf(system).clock));
    system.EnqueueMessage(static_cast<uint8_t>(record.kChannel), record);
}

}  // namespace

void SampleLocalState(NetworkGameSystem& system, float dt) {
    LocalSampler& sampler = SyncOf(system).local;
    sampler.sendTimer += dt;
    bool due = sampler.sendTimer >= kSendPeriod;
    // Comes before the connection test, so the lease is ticked while not connected as well.
    TickWorldCarLease(system, dt);
    if (!system.FullyConnected) {
        sampler.motion.initialised = false;
        // The timer restarts though nothing is sent; otherwise it would grow until the login and
        // make the first period far too long.
        if (due) EndPeriod(system, sampler);
        return;
    }
    if (system.mountedVehicle) {
        SampleCar(system, sampler, due);
        return;
    }
    SampleOnFoot(system, sampler, due, dt);
}

bool GetLocalPlayerTransform(NetworkGameSystem& system, double& x, double& y, double& z, double& yaw, double& speed,
                             uint8_t& moving, uint8_t& inVehicle, uint64_t& entityId) {
    // The thread is tested first, so off the game thread nothing of the system is read. All
    // refusals return before the first output is written.
    if (!IsGameThread() || !system.FullyConnected) return false;
    Handle player = GetLocalPlayerObject();
    if (!player) return false;
    Engine::Vector4 position = GetEntityWorldPosition(player.Get());
    const LocalMotionState& motion = SyncOf(system).local.motion;
    bool seated = static_cast<bool>(system.mountedVehicle);
    x = position.X;
    y = position.Y;
    z = position.Z;
    yaw = CallToEulerAngles(GetEntityWorldOrientation(player.Get())).Yaw;
    inVehicle = seated ? 1 : 0;
    moving = !seated && motion.moving ? 1 : 0;
    // The car path clears `moving` but leaves the smoothed speed of the last walk, so a seated
    // player's speed has to be forced to 0.
    speed = seated ? 0 : motion.smoothedSpeed;
    entityId = GetEntityIdOf(player.Get()).hash;
    return true;
}

}  // namespace Vantorel
