/*
 * Runs the per-tick pass that moves the copies of remote players. UpdateRemoteCopies first brings
 * shared state up to date (configuration, settle timer, server time, the driven car), then walks
 * the player records, and last lets FinishTick send out what the walk queued. For a record,
 * UpdateCopy takes one sample from the history and hands it on to crouch, heading, movement, table
 * and aim, so an early return there leaves out all later steps. The steps communicate through
 * timers and flags in CopyTickState and RemotePlayerRecord, which makes their order matter.
 */
#include "plugin/sync/remoteworld/copies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plugin/core/base/angle.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/ai_command.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/drive.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/remoteworld/ai_mover.h"
#include "plugin/sync/remoteworld/registry.h"
#include "plugin/sync/remoteworld/render_delay.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

// Periods and times here are in seconds. The two line counts limit logging for the life of the
// process, because the counters compared with them are function statics that are not reset.
constexpr float kConfigPeriod = 2;
constexpr int kConfigLines = 20;
constexpr int kPlacementLines = 40;
constexpr float kMovedDistanceSquared = 400;  // 20 m
constexpr float kSettleTime = 8;
constexpr float kGuardPeriod = 0.5f;
constexpr float kAimPeriod = 0.08f;
constexpr float kRowPeriod = 0.05f;
constexpr float kFlushPeriod = 1;
constexpr char kTableName[] = "vantorel_puppets.csv";
// The column order must match the format string and arguments in WriteRow: 25 columns, so 24
// commas. The column state is filled from gaitSent, air from vertical, and slides from the
// teleport count.
constexpr char kTableHeader[] =
    "clock,id,tx,ty,tz,cx,cy,cz,err_h,err_z,err_peak,speed,gait_net,gait_cmd,state,air,extrap_ms,starved,snapshots,"
    "delay_ms,latency_ms,jitter_ms,interval_ms,commands,slides\n";

// The local player's car, when it drives a world car slowly enough for copies to step aside.
struct SlowCar {
    // Stays false on each early return of SlowCarOf, and PushOut then leaves the samples alone.
    bool pushOut = false;
    Engine::Vector4 position{0, 0, 0, 1};
    float sideX = 0, sideY = 0;  // the car's side axis
};

bool IsFinite(Engine::Vector4 v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// Step 1: every 2 s a changed configuration is logged and the layer's tuning read again.
bool CheckConfiguration(CopyTickState& tick, float dt) {
    // The timer starts at 0, so the first tick checks at once. The returned true also paces the
    // sweep of expired copy drives in UpdateRemoteCopies.
    tick.configTimer -= dt;
    if (tick.configTimer > 0) return false;
    tick.configTimer = kConfigPeriod;
    static int linesLogged = 0;
    if (WatchConfigFiles()) {
        std::string summary = ConfigSummary();
        // A summary is stored only when it is logged, so configSummary keeps the last logged text
        // once the limit is reached.
        if (summary != tick.configSummary && linesLogged < kConfigLines) {
            ++linesLogged;
            Log::Info("[config] %s", summary.c_str());
            tick.configSummary = summary;
        }
    }
    // Read again at each check, whether or not WatchConfigFiles saw a change.
    tick.layerTuning = ReadAnimLayerTuning();
    FlushAnimLayerDiagnostics();
    return true;
}

// Step 3: a local player that jumped far (or is not there) makes copy-drive copies wait.
void CheckLocalPlayer(CopyTickState& tick, const Handle& player, float dt) {
    // Without a player this stays true, so the settle timer is set back to its full 8 s in each
    // such tick and starts to run down only once a player is there.
    bool moved = true;
    if (player) {
        std::optional<Engine::Vector4> at = ScriptWorldPosition(player.Get());
        Engine::Vector4 p = at.value_or(Engine::Vector4{0, 0, 0, 0});
        moved = false;
        // A position that is not finite counts as not moved and leaves the reference point as it
        // was, so a bad reading cannot spoil the next comparison.
        if (IsFinite(p)) {
            float dx = p.X - tick.lastLocalPosition.X, dy = p.Y - tick.lastLocalPosition.Y,
                  dz = p.Z - tick.lastLocalPosition.Z;
            // The reference is renewed each tick, so this is the distance covered in one tick: 25
            // m gives 625 > 400 and counts, 19 m gives 361 and does not. Ordinary walking never
            // adds up to a move.
            moved = dx * dx + dy * dy + dz * dz > kMovedDistanceSquared;
            tick.lastLocalPosition = p;
        }
    }
    if (!moved) {
        if (tick.settleTimer > 0) tick.settleTimer -= dt;
        return;
    }
    // Logged only when no wait is running, so a series of jumps within 8 s gives one line,
    // although each jump starts the wait again.
    if (tick.settleTimer <= 0) Log::Info("[copydrive] the local player was moved, copies wait for the world to settle");
    tick.settleTimer = kSettleTime;
    SweepCopyControllers();
    ReleaseAllCopyDrives();
}

int32_t LocalMoveFlags(NetworkGameSystem& system) {
    // Stays 0 if the script call writes no result.
    int32_t flags = 0;
    Engine::ScriptArgument result = Engine::Arg(flags);
    CallScriptMethodWith(&system, "LocalMoveFlags", &result);
    return flags;
}

// Step 6.
SlowCar SlowCarOf(NetworkGameSystem& system) {
    SlowCar car;
    // A hash of 0 means that no world car is driven. Without a mounted vehicle there is nothing to
    // ask for speed or place.
    if (system.drivenWorldCar.hash == 0 || !system.mountedVehicle) return car;
    Engine::IScriptable* vehicle = system.mountedVehicle.Get();
    Engine::Vector4 velocity{0, 0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(velocity);
    CallScriptMethodWith(vehicle, "GetLinearVelocity", &result);
    car.position = GetEntityWorldPosition(vehicle);
    Engine::Quaternion q = GetEntityWorldOrientation(vehicle);
    // The horizontal part of the car's local X axis after rotation by q. No rotation gives (1, 0);
    // a quarter turn about Z, with r = k = 0.707, gives (0, 1).
    float sx = 1 - 2 * (q.j * q.j + q.k * q.k), sy = 2 * (q.r * q.k + q.i * q.j);
    float length = std::hypot(sx, sy);
    // On a car rolled far onto its side the X axis points mostly up or down, and its short
    // horizontal part no longer gives a usable direction. The negated test also catches a NaN
    // length.
    if (!(length > 0.3f) || !IsFinite(velocity) || !IsFinite(car.position)) return car;
    car.sideX = sx / length;
    car.sideY = sy / length;
    // Below 4 m/s, counting horizontal speed only.
    car.pushOut = std::hypot(velocity.X, velocity.Y) < 4;
    return car;
}

// Step 13: a copy beside the slow car stands 1.6 m from its centre line.
void PushOut(const SlowCar& car, SampledState& s) {
    if (!car.pushOut) return;
    float rx = s.x - car.position.X, ry = s.y - car.position.Y;
    // The offset is turned into the car's own axes: a runs across the car, b along it. The box
    // reaches 1.1 m to each side, 2.6 m to front and back and 2.5 m up and down; samples outside
    // it stay as they are.
    float a = rx * car.sideX + ry * car.sideY;
    float b = -rx * car.sideY + ry * car.sideX;
    if (std::fabs(a) >= 1.1f || std::fabs(b) >= 2.6f || std::fabs(s.z - car.position.Z) >= 2.5f) return;
    // With the car at the origin and its side axis along X, a sample at x = 1 has a = 1, moves by
    // 0.6 and ends at 1.6; one at x = -0.5 moves by -1.1 to -1.6. A sample exactly on the centre
    // line goes to the positive side. The distance along the car is kept.
    float by = (a < 0 ? -1.6f : 1.6f) - a;
    s.x += by * car.sideX;
    s.y += by * car.sideY;
}

// Clears what was sent to or commanded of an entity that is gone, so that the next copy of this
// player gets its heading, aim and crouch afresh. Clearing givenUp also lets the copy drive be
// tried again.
void ResetUnspawned(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r) {
    r.yawReady = r.aimSent = r.groundZValid = r.targetValid = false;
    r.moveActive = r.slideActive = r.settling = r.catchUp = r.nudging = r.nudgeGaveUp = false;
    r.moveGait = -1;
    system.crouchSent.erase(netId);
    r.drive.engaged = false;
    r.drive.engageFailures = 0;
    r.drive.controllerLosses = 0;
    r.drive.givenUp = false;
}

// Step 6 of the copy: notices a seated player moving (once, until seen unmounted).
void WatchMounted(CopyTickState& tick, uint64_t netId, RemotePlayerRecord& r, bool mounted) {
    if (!mounted) {
        r.mountedPosValid = false;
        return;
    }
    if (r.history.snapshots.empty()) return;
    const PlayerSnapshot& newest = r.history.snapshots.back();
    // The newest snapshot of the first mounted tick becomes the reference. It is not moved
    // afterwards, so slow drift adds up until it passes 1 m.
    if (!r.mountedPosValid) {
        r.mountedPosValid = true;
        r.mountedPos[0] = newest.x;
        r.mountedPos[1] = newest.y;
        r.mountedPos[2] = newest.z;
        r.movedWhileMounted = false;
        return;
    }
    float dx = newest.x - r.mountedPos[0], dy = newest.y - r.mountedPos[1], dz = newest.z - r.mountedPos[2];
    if (r.movedWhileMounted || dx * dx + dy * dy + dz * dz <= 1) return;
    r.movedWhileMounted = true;
    // Only queued here; FinishTick tells the scripts after the walk over the records.
    tick.movedWhileMounted.push_back(netId);
}

// Called in each tick in which the player is mounted or down. It takes the copy away from both
// movers and leaves needsReset set, which UpdateCopy acts on in the first tick after the player is
// up again.
void Suspend(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity) {
    LayerOff(r, entity);
    ForgetRemoteCopy(system, netId);
    r.drive.engaged = false;
    r.targetValid = r.moveActive = r.slideActive = r.settling = r.catchUp = false;
    r.moveGait = -1;
    r.needsReset = true;
}

void SendCrouch(NetworkGameSystem& system, uint64_t netId, const Handle& entity, uint8_t crouch) {
    auto sent = system.crouchSent.find(netId);
    // No entry counts as standing: a first 0 sends nothing, a first 1 is sent, and later values
    // are sent only when they differ from the last one.
    bool changed = sent == system.crouchSent.end() ? crouch != 0 : sent->second != crouch;
    if (!changed) return;
    system.crouchSent[netId] = crouch;
    Handle copy = entity;
    bool crouching = crouch != 0;
    CallScriptMethodWith(&system, "SetRemoteCrouch", nullptr, copy, crouching);
}

// Step 18: a history that restarted puts the copy at its new place when it is too far from it;
// the copy then stands there for the rest of the tick.
void Replace(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity,
             const SampledState& s, Engine::Vector4& c) {
    if (r.history.epoch == r.lastEpoch) return;
    // Stored before the distance test, so each epoch is looked at once, even if the copy is near
    // enough to walk there.
    r.lastEpoch = r.history.epoch;
    float dx = s.x - c.X, dy = s.y - c.Y, dz = s.z - c.Z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Written as a negation so that a NaN distance returns as well.
    if (!(distance > Options().loco_snap)) return;
    // The caller read c before the teleport. Without this update Move and WriteRow would still
    // work from the old place.
    c = {s.x, s.y, s.z, 1};
    TeleportRemotePuppet(system, entity.Get(), {s.x, s.y, s.z, 1}, s.yaw);
    r.yaw = s.yaw;
    // The drive's heading state is matched to the sample too, so that it does not carry on a turn
    // that belonged to the old place.
    r.drive.smoothedYaw = s.yaw;
    r.drive.yawVelocity = 0;
    r.drive.course = r.drive.previousCourse = false;
    r.drive.farTime = 0;
    r.targetValid = false;
    ++r.teleports;
    static int linesLogged = 0;
    // Limits only the log; the teleport has already been done.
    if (linesLogged >= kPlacementLines) return;
    ++linesLogged;
    Log::Info("[locomotion] %llu: epoch %u, the copy is put at its new place (%.1f m, %u teleports)",
              static_cast<unsigned long long>(netId), r.history.epoch, distance, r.history.jumps);
}

// Step 19: a standing copy ignores heading changes up to 60 degrees and then turns to within 4.
void FollowHeading(RemotePlayerRecord& r, const SampledState& s, float dt) {
    float delta = AngleDelta(r.yaw, s.yaw);
    // A moving copy turns at up to 720 degrees a second, which is 12 degrees in a tick of 1/60 s,
    // and has no dead zone.
    if (s.gait > 0 || std::hypot(s.vx, s.vy) > 0.3f) {
        r.yaw += std::clamp(delta, -720 * dt, 720 * dt);
        r.turning = false;
        return;
    }
    if (!r.turning && std::fabs(delta) <= 60) return;
    // Decided from the difference before this tick's step. From 61 degrees at 5 a tick the
    // difference falls to 6, then 1; at 1 the flag clears and the last degree is still turned.
    r.turning = std::fabs(delta) > 4;
    r.yaw += std::clamp(delta, -300 * dt, 300 * dt);
}

void WriteRow(NetworkGameSystem& system, CopyTickState& tick, uint64_t netId, RemotePlayerRecord& r,
              const SampledState& s, Engine::Vector4 c, float dt) {
    float errorH = std::hypot(s.x - c.X, s.y - c.Y);
    // Updated before the timer test, so the peak also covers the ticks between two rows.
    r.errorPeak = std::max(r.errorPeak, errorH);
    r.csvTimer -= dt;
    if (r.csvTimer > 0) return;
    // Set to the full period, not added to, so rows fall on whole ticks and come slightly later
    // than 0.05 s when the frame time does not divide it.
    r.csvTimer = kRowPeriod;
    char row[400];
    const SnapshotBuffer& h = r.history;
    std::snprintf(row, sizeof row,
                  "%.3f,%llu,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.2f,%d,%d,%d,%d,%.0f,%d,%zu,%.0f,%.0f,%.0f,%.0f,%d,%d\n",
                  system.sessionTime, static_cast<unsigned long long>(netId), s.x, s.y, s.z, c.X, c.Y, c.Z, errorH,
                  s.z - c.Z, r.errorPeak, std::hypot(s.vx, s.vy), s.gait, r.moveGait, s.gaitSent, s.vertical,
                  s.extrapolationAge * 1000.0, s.starved, h.snapshots.size(), r.delay * 1000, h.arrival.delay * 1000,
                  h.arrival.jitter * 1000, h.interval * 1000, static_cast<int>(r.commands), static_cast<int>(r.teleports));
    tick.puppetTable.Append(row);
    // Commands, teleports and the peak count from one row to the next.
    r.commands = r.teleports = 0;
    r.errorPeak = 0;
}

void SendAim(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, const SampledState& s, float dt) {
    // The timer keeps running down while the aim is unchanged, so the first change after a pause
    // goes out at once and the next one at least 0.08 s later.
    r.aimTimer -= dt;
    if (r.aimTimer > 0) return;
    // Compared with the last aim sent, not the last one seen. A yaw drifting 0.4 degrees a tick is
    // therefore sent at 1.2 instead of being missed.
    bool unchanged = r.aimSent && std::fabs(AngleDelta(r.aimYawSent, s.aimYaw)) <= 1 &&
                     std::fabs(r.aimPitchSent - s.aimPitch) <= 1;
    if (unchanged) return;
    r.aimTimer = kAimPeriod;
    r.aimYawSent = s.aimYaw;
    r.aimPitchSent = s.aimPitch;
    r.aimSent = true;
    Handle copy = entity;
    float pitch = s.aimPitch, yaw = s.aimYaw;
    CallScriptMethodWith(&system, "SetRemoteAim", nullptr, copy, pitch, yaw);
}

// Step 20: the copy drive, or the AI.
void Move(NetworkGameSystem& system, CopyTickState& tick, uint64_t netId, RemotePlayerRecord& r, const Handle& entity,
          uint64_t entityId, const SampledState& s, Engine::Vector4 c, double t, float dt, bool& skip) {
    if (Options().copydrive && !r.drive.givenUp) {
        if (tick.settleTimer > 0) {
            r.drive.engaged = false;
            // Tells UpdateCopy to stop here: while the world settles the copy gets no AI command,
            // table row, new target or aim.
            skip = true;
            return;
        }
        // When the drive does not take the copy, the AI moves it within the same tick.
        if (DriveCopy(system, netId, r, entity, entityId, s, c, t, dt)) return;
    } else if (r.drive.engaged) {
        // The option was turned off, or the drive gave up, while it still held this copy. The
        // respawn is queued because the walk over the records is still running.
        if (ForgetRemoteCopy(system, netId)) system.respawnList.push_back(netId);
        r.drive.engaged = false;
        r.moveGait = -1;
    }
    LayerOff(r, entity);
    MoveCopyByAI(system, netId, r, entity, entityId, s, c, t, dt);
}

void UpdateCopy(NetworkGameSystem& system, CopyTickState& tick, const SlowCar& car, double now, uint64_t netId,
                RemotePlayerRecord& r, float dt) {
    auto spawned = system.registry.byNetId.find(netId);
    if (spawned == system.registry.byNetId.end()) {
        ResetUnspawned(system, netId, r);
        return;
    }
    uint64_t entityId = spawned->second.hash;
    std::optional<Handle> found = system.GetEntityById(spawned->second, true);
    // The id is registered but its entity cannot be found now. The record keeps its state, unlike
    // in the unspawned case above.
    if (!found) return;
    const Handle& entity = *found;
    bool mounted = system.mountedPuppets.contains(netId);
    bool down = system.downedPuppets.contains(netId);
    // Comes before the return for mounted and downed players, since their copies need the guard
    // too; allowPose tells the script which case it has.
    r.guardTimer -= dt;
    if (r.guardTimer <= 0) {
        r.guardTimer = kGuardPeriod;
        Handle copy = entity;
        bool allowPose = mounted || down;
        CallScriptMethodWith(&system, "GuardRemoteCopy", nullptr, copy, allowPose);
        if (down) CallScriptMethodWith(&system, "KeepRemoteDown", nullptr, copy);
    }
    // Also called when not mounted, because that call clears the reference position.
    WatchMounted(tick, netId, r, mounted);
    if (mounted || down) {
        Suspend(system, netId, r, entity);
        return;
    }
    bool strict = Options().locomotion_v2;
    r.history.hermite = Options().sync_hermite;
    r.history.strictMode = strict;
    if (r.needsReset) {
        r.needsReset = false;
        // Only strict mode starts the history again after a suspension, and clears delayReady so
        // that the render delay settles anew.
        if (strict) {
            r.history.Restart();
            r.delayReady = false;
        }
    }
    FollowRenderDelay(r, RenderDelayTarget(r.history, strict), dt);
    // Uses the delay just updated: at server time 10.00 with a delay of 0.15 s the copy shows the
    // player at 9.85.
    double t = now - r.delay;
    SampledState s;
    if (!r.history.Sample(t, s)) return;
    // Done before the sample is used, so movement, table and target all agree on the shifted
    // place.
    PushOut(car, s);
    SendCrouch(system, netId, entity, s.crouch);
    Engine::Vector4 c = GetEntityWorldPosition(entity.Get());
    if (!IsFinite(c)) return;
    // A copy at exactly the origin is taken as not yet placed. It is put at the sample, and the
    // other steps wait for the next tick.
    if (c.X == 0 && c.Y == 0 && c.Z == 0) {
        TeleportRemotePuppet(system, entity.Get(), {s.x, s.y, s.z, 1}, s.yaw);
        r.yaw = s.yaw;
        r.yawReady = true;
        return;
    }
    // The first heading is taken over whole; FollowHeading would otherwise turn from a stale
    // angle.
    if (!r.yawReady) {
        r.yaw = s.yaw;
        r.yawReady = true;
    }
    // Keeps the last height from before s.vertical was set. The first sample sets it in either
    // case, so that it holds a value.
    if (!s.vertical || !r.groundZValid) {
        r.groundZ = s.z;
        r.groundZValid = true;
    }
    // Must come before FollowHeading and Move, which use the heading and the position that it may
    // replace.
    if (strict) Replace(system, netId, r, entity, s, c);
    FollowHeading(r, s, dt);
    bool skip = false;
    Move(system, tick, netId, r, entity, entityId, s, c, t, dt, skip);
    if (skip) return;
    if (Options().puppet_log) WriteRow(system, tick, netId, r, s, c, dt);
    r.target[0] = s.x;
    r.target[1] = s.y;
    r.target[2] = s.z;
    r.targetValid = true;
    SendAim(system, r, entity, s, dt);
}

void FinishTick(NetworkGameSystem& system, CopyTickState& tick, float dt) {
    // Both queues are swapped into locals first, so entries added during the calls below wait for
    // the next tick and do not disturb the loops.
    std::vector<uint64_t> respawns;
    respawns.swap(system.respawnList);
    for (uint64_t netId : respawns) RespawnRemote(system, std::to_string(netId));
    std::vector<uint64_t> moved;
    moved.swap(tick.movedWhileMounted);
    for (uint64_t netId : moved) {
        Engine::String line = "EMOTEMOVED|" + std::to_string(netId);
        CallScriptMethodWith(&system, "OnCharacterPacket", nullptr, line);
    }
    if (!Options().puppet_log) return;
    tick.tableFlushTimer += dt;
    if (tick.tableFlushTimer <= kFlushPeriod) return;
    tick.tableFlushTimer = 0;
    tick.puppetTable.Flush();
}

}  // namespace

void UpdateRemoteCopies(NetworkGameSystem& system, float dt) {
    SyncState& sync = SyncOf(system);
    CopyTickState& tick = sync.copies;
    bool configChecked = CheckConfiguration(tick, dt);
    // Opened in the first tick that finds the option on, and again after a close.
    if (Options().puppet_log && !tick.puppetTable.IsOpen()) {
        tick.puppetTable.Open(tick.tableFolder.empty() ? PluginDirectory() : tick.tableFolder, kTableName, kTableHeader);
    }
    Handle player = GetLocalPlayerObject();
    // Must run before the walk, because Move reads the settle timer.
    CheckLocalPlayer(tick, player, dt);
    FreeExpiredAgentSlots();
    if (Options().locomotion_diag) WriteLocoDiag(system.sessionTime, player, LocalMoveFlags(system));
    SetProbeActive(Options().copydrive_probe);
    WriteLocoCsv(system.sessionTime);
    if (configChecked) SweepExpiredCopyDrives();
    // One time and one car serve all copies of the tick, so they are placed consistently with each
    // other.
    double now = ServerNow(sync.clock);
    SlowCar car = SlowCarOf(system);
    for (auto record = sync.players.begin(); record != sync.players.end();) {
        // Copied out of the record, because the id is still needed while the record is being
        // erased.
        uint64_t netId = record->first;
        if (!system.registry.known.contains(netId)) {
            ForgetRemoteCopy(system, netId);
            system.downedPuppets.erase(netId);
            // erase returns the next record, so only the other branch advances the iterator.
            record = sync.players.erase(record);
            continue;
        }
        UpdateCopy(system, tick, car, now, netId, record->second, dt);
        ++record;
    }
    FinishTick(system, tick, dt);
}

}  // namespace Vantorel
