/*
 * Moves the local player for two debug views, both driven by the timers in DebugViewState.
 * ObserveTick steps around one target, teleports the player to face it and asks for one screenshot
 * per step; while the target has no live entity it goes to the last known position instead.
 * WatchTick turns the player in place towards the nearest remote player. Both use the same heading
 * rule and the same teleport, since yaw is set through the teleportation facility.
 */
#include "plugin/core/features/debug_views.h"

#include <cmath>
#include <string>

#include "platform/engine/script_arguments.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/webui/shots/shots.h"

namespace Vantorel {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Engine::Vector4;

constexpr int32_t kObserveSteps = 8;
constexpr float kStepSeconds = 3;
constexpr float kPlacementSeconds = 0.25f;
constexpr float kShotAtStepTimer = 1.8f;  // 1.2 s into the step: the placement has settled
constexpr float kObserveDistance = 4;
// An eighth of a full turn (45 degrees) in radians; it has to agree with kObserveSteps and with
// the 45 in the screenshot name.
constexpr float kStepRadians = 0.785398f;
constexpr float kWatchSeconds = 0.1f;
constexpr float kWatchIgnoredSquared = 0.25f;  // copies within 0.5 m
constexpr float kWatchTolerance = 6;           // degrees

// Moves (or turns) the local player through the teleportation facility.
void TeleportPlayer(IScriptable* facility, Handle<IScriptable> player, Vector4 position, float yaw) {
    Engine::EulerAngles rotation{0, 0, yaw};
    CallScriptMethodWith(facility, "Teleport", nullptr, player, position, rotation);
}

// Yaw that looks from one point to the other: 0 is +y, 90 is -x and -90 is +x. From (104, 200) to
// (100, 200) it is atan2(4, 0) = 90.
float HeadingDegrees(Vector4 from, Vector4 to) {
    return static_cast<float>(std::atan2(-(to.X - from.X), to.Y - from.Y) * 180.0 / 3.14159265358979323846);
}

// Brings an angle into -180 up to but not including 180: 350 becomes -10, and 180 becomes -180.
// fmod keeps the sign of its input, so a negative rest needs the extra 360.
float WrapDegrees(float angle) {
    angle = std::fmod(angle + 180.0f, 360.0f);
    if (angle < 0) angle += 360.0f;
    return angle - 180.0f;
}

// The live game entity of a remote network id; empty while it is not streamed in.
Handle<IScriptable> LiveEntityOf(NetworkGameSystem& system, uint64_t netId) {
    std::optional<Engine::EntityID> entity = system.FindRemoteEntity(netId);
    if (!entity) return {};
    return system.GetEntityById(*entity, true).value_or(Handle<IScriptable>());
}

void ReportObserveShot(const DebugViewState& views, IScriptable* target) {
    Handle<IScriptable> player = GetLocalPlayerObject();
    Vector4 at = GetEntityWorldPosition(player.Get());
    float yaw = CallToEulerAngles(GetEntityWorldOrientation(player.Get())).Yaw;
    Vector4 targetAt = GetEntityWorldPosition(target);
    float dx = targetAt.X - at.X;
    float dy = targetAt.Y - at.Y;
    Log::Info("[observe] step %d shot: player (%.1f, %.1f, %.1f) yaw %.0f, to target (%.1f, %.1f) dist %.1f heading %.0f",
              views.step, at.X, at.Y, at.Z, yaw, dx, dy, std::sqrt(dx * dx + dy * dy), HeadingDegrees(at, targetAt));
}

// Puts the player at its place of this step around the target, facing it.
void PlaceAroundTarget(DebugViewState& views, IScriptable* target, bool newStep) {
    // Restarted before the position check, so a target at x = y = 0 is tried again after 0.25 s
    // and not on the next tick.
    views.pollTimer = kPlacementSeconds;
    Vector4 targetAt = GetEntityWorldPosition(target);
    // Zero x and y count as no position: the player stays and the last known position is not
    // overwritten.
    if (targetAt.X == 0 && targetAt.Y == 0) return;
    views.lastTargetPosition = {targetAt.X, targetAt.Y, targetAt.Z, 1};
    views.lastPositionKnown = true;
    float angle = static_cast<float>(views.step) * kStepRadians;
    // At step 0 the place is 4 m along +x from the target, at step 1 about 2.83 m along both x and
    // y.
    Vector4 place{targetAt.X + kObserveDistance * std::cos(angle), targetAt.Y + kObserveDistance * std::sin(angle),
                  targetAt.Z, 1};
    float yaw = HeadingDegrees(place, targetAt);
    Handle<IScriptable> player = GetLocalPlayerObject();
    Handle<IScriptable> facility = GetTeleportationFacility();
    if (player && facility) TeleportPlayer(facility.Get(), player, place, yaw);
    if (!newStep) return;
    Log::Info("[observe] step %d at (%.1f, %.1f, %.1f) yaw %.0f, target (%.1f, %.1f, %.1f)", views.step, place.X, place.Y,
              place.Z, yaw, targetAt.X, targetAt.Y, targetAt.Z);
}

// The target is not streamed in: every step's time the player goes to its last known place.
void ApproachLastPosition(DebugViewState& views) {
    // ObserveTick has already run the timer down; sharing it with the steps limits both the
    // teleport and the warning to one per 3 s.
    if (views.stepTimer > 0) return;
    views.stepTimer = kStepSeconds;
    const Vector4& last = views.lastTargetPosition;
    Handle<IScriptable> player = GetLocalPlayerObject();
    Handle<IScriptable> facility = GetTeleportationFacility();
    if (views.lastPositionKnown && player && facility) {
        // Yaw 0 looks along +y, so a place 4 m back in y faces the target: last position (10, 20,
        // 5) gives (10, 16, 5.5).
        TeleportPlayer(facility.Get(), player, {last.X, last.Y - kObserveDistance, last.Z + 0.5f, 1}, 0);
    }
    Log::Warning("[observe] target %llu not streamed in, moving to its last position (%.1f, %.1f, %.1f)",
                 static_cast<unsigned long long>(views.observeTarget), last.X, last.Y, last.Z);
}

// The nearest remote player with a profile whose copy lives, beyond 0.5 m; empty when none.
Handle<IScriptable> NearestRemotePlayer(NetworkGameSystem& system, Vector4 from) {
    Handle<IScriptable> nearest;
    float nearestSquared = 0;
    for (const auto& [netId, entity] : system.registry.byNetId) {
        if (!system.remoteProfiles.contains(netId)) continue;
        Handle<IScriptable> copy = system.GetEntityById(entity, true).value_or(Handle<IScriptable>());
        if (!copy) continue;
        Vector4 at = GetEntityWorldPosition(copy.Get());
        // Height is left out, and squares are compared to spare the root, so the limit of 0.5 m is
        // stored as 0.25.
        float squared = (at.X - from.X) * (at.X - from.X) + (at.Y - from.Y) * (at.Y - from.Y);
        // nearestSquared means nothing until a copy was found, hence the check of nearest first.
        // Of two copies equally far, the first one visited stays.
        if (squared <= kWatchIgnoredSquared || (nearest && squared >= nearestSquared)) continue;
        nearest = copy;
        nearestSquared = squared;
    }
    return nearest;
}

}  // namespace

void ObserveTick(NetworkGameSystem& system, float dt) {
    DebugViewState& views = system.debugViews;
    if (views.observeTarget == 0) return;
    Handle<IScriptable> target = LiveEntityOf(system, views.observeTarget);
    views.stepTimer -= dt;
    views.pollTimer -= dt;
    if (!target) {
        ApproachLastPosition(views);
        return;
    }
    // With step -1 and a timer at 0, the first tick lands here and starts step 0; after step 7
    // comes 0 again.
    if (views.stepTimer <= 0) {
        views.step = (views.step + 1) % kObserveSteps;
        views.stepTimer = kStepSeconds;
        views.shotPending = true;
        PlaceAroundTarget(views, target.Get(), true);
        return;
    }
    if (views.pollTimer > 0) {
        // The shot is taken on a tick between two placements, once 1.2 s of the step have passed
        // (3 - 1.2 = 1.8 left). If a placement falls due on that tick, the shot waits for the next
        // one.
        if (!views.shotPending || views.stepTimer > kShotAtStepTimer) return;
        views.shotPending = false;
        Shots::Request("observe_" + std::to_string(views.step * 45));
        ReportObserveShot(views, target.Get());
        return;
    }
    // Same step, fresh target position: this is how the player follows a moving target.
    PlaceAroundTarget(views, target.Get(), false);
}

void WatchTick(NetworkGameSystem& system, float dt) {
    DebugViewState& views = system.debugViews;
    views.watchTimer -= dt;
    if (!views.watchOn || views.watchTimer > 0) return;
    // Restarted before the lookups, so a missing player, facility or copy costs one attempt per
    // 0.1 s rather than one per tick.
    views.watchTimer = kWatchSeconds;
    Handle<IScriptable> player = GetLocalPlayerObject();
    Handle<IScriptable> facility = GetTeleportationFacility();
    if (!player || !facility) return;
    Vector4 at = GetEntityWorldPosition(player.Get());
    Handle<IScriptable> nearest = NearestRemotePlayer(system, at);
    if (!nearest) return;
    float heading = HeadingDegrees(at, GetEntityWorldPosition(nearest.Get()));
    float yaw = CallToEulerAngles(GetEntityWorldOrientation(player.Get())).Yaw;
    // The difference is wrapped because yaw jumps at 180: heading 179 and yaw -179 differ by 358,
    // which wraps to -2 and is close enough. The tolerance avoids a teleport for each small
    // movement.
    if (std::fabs(WrapDegrees(heading - yaw)) < kWatchTolerance) return;
    TeleportPlayer(facility.Get(), player, {at.X, at.Y, at.Z, 1}, heading);
}

}  // namespace Vantorel
