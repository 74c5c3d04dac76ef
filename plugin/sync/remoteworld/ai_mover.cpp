/*
 * Each tick measures the gap between copy and sample, ages the timers, and takes one of three
 * paths: snap, follow a moving player, or settle beside a standing one. What must last between
 * ticks, such as the last command's target and gait, the cooldown and the on/off flags, lives in
 * RemotePlayerRecord. Both following paths send commands through SendMoveCommand and correct drift
 * with SlideCopy; Nudge takes over once a standing copy is close enough to need no command.
 */
#include "plugin/sync/remoteworld/ai_mover.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/copydrive/ai_command.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

constexpr float kSnapDistance = 30;       // m
constexpr float kSnapLogPause = 5;        // s
constexpr float kCommandCooldown = 0.12f;  // s
constexpr float kLongestCommand = 10;     // m horizontally
constexpr float kHighestCommand = 4;      // m up or down
// Metres per second by gait, used only to judge how soon a target will be reached.
constexpr float kGaitSpeeds[4] = {0, 1.5f, 3.5f, 6.0f};

// What the tick knows of the copy and its sample.
struct Gap {
    float dx, dy, dz;  // sample - copy
    float h;           // horizontal length
    bool onGround;
};

float Horizontal(float x0, float y0, float x1, float y1) { return std::hypot(x1 - x0, y1 - y0); }

void Snap(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity, uint64_t entityId,
          const SampledState& s, const Gap& gap) {
    StopCopyCommand(system, r, entity, entityId);
    TeleportRemotePuppet(system, entity.Get(), {s.x, s.y, s.z, 1}, r.yaw);
    // No sample has gait -1, so the next moving tick sends a fresh command and the next standing
    // tick issues a stop.
    r.moveGait = -1;
    r.slideActive = r.settling = r.catchUp = false;
    r.heightMismatch = 0;
    // The pause holds back the message only; the copy has already been moved.
    if (r.snapLogTimer > 0) return;
    r.snapLogTimer = kSnapLogPause;
    Log::Info("Remote puppet %llu snapped over %.1f m", static_cast<unsigned long long>(netId), gap.h);
}

// The drift correction of a walking copy, and its height when it has been off for long: a
// teleport of a step toward the sample, without touching the AI command.
void SlideCopy(RemotePlayerRecord& r, const Handle& entity, Engine::Vector4 c, const Gap& gap, float dt) {
    // Two thresholds keep the slide from flickering: it starts above 0.6 m, ends below 0.3 m and
    // in between stays as it was.
    if (gap.h > 0.6f) r.slideActive = true;
    if (gap.h < 0.3f) r.slideActive = false;
    float slide = Options().sync_slide;
    float step = 0;
    if (r.slideActive && slide > 0 && gap.h > 0.25f) {
        float speed = gap.h > 6 ? 2 * slide : slide;
        // The speed is three times the gap per second, at least 0.5 m/s but capped by the option,
        // and the step stops 0.25 m short. With a gap of 1 m, a slide of 1 and dt 0.02, 3 m/s is
        // capped to 1 m/s and the step is 0.02 m.
        step = std::min(std::min(std::max(3 * gap.h, 0.5f), speed) * dt, gap.h - 0.25f);
    }
    float zStep = 0;
    if (r.heightMismatch > 0.4f) {
        // At 2 m off the limit is 6 m/s, so a tick of 0.02 s moves the copy 0.12 m in height.
        float limit = std::max(3 * std::fabs(gap.dz), 4.0f) * dt;
        zStep = std::clamp(gap.dz, -limit, limit);
    } else if (gap.onGround && step > 0) {
        zStep = std::clamp(gap.dz, -step, step);
    }
    if (step <= 0 && zStep == 0) return;
    // The guard avoids dividing by zero when only the height is being corrected.
    float share = gap.h > 0.001f ? step / gap.h : 0;
    Engine::Vector4 to{c.X + share * gap.dx, c.Y + share * gap.dy, c.Z + zStep, 1};
    Handle facility = GetTeleportationFacility();
    Handle copy = entity;
    Engine::EulerAngles angles{0, 0, r.yaw};
    if (facility) CallScriptMethodWith(facility.Get(), "Teleport", nullptr, copy, to, angles);
    ++r.teleports;
}

// Where a moving copy is sent: the history's place `sync_lead` seconds ahead of the sample, or
// the newest snapshot carried on at its velocity.
void LeadTarget(const RemotePlayerRecord& r, double t, float& x, float& y) {
    // Reading the newest snapshot requires a history that is not empty.
    const PlayerSnapshot& n = r.history.snapshots.back();
    float lead = Options().sync_lead;
    x = n.x;
    y = n.y;
    if (n.time > t + lead) {
        SampledState ahead;
        if (r.history.Sample(t + lead, ahead)) {
            x = ahead.x;
            y = ahead.y;
        }
        return;
    }
    // The player has stopped in the newest snapshot, so the target is that place and is not
    // carried past it.
    if (n.gait == 0) return;
    // With a lead of 0.3 s and a snapshot 0.1 s after t, the place is carried on for 0.2 s; once
    // snapshots run late, the carry stays at the lead.
    float carry = std::min(lead, static_cast<float>(t + lead - n.time));
    x += carry * n.vx;
    y += carry * n.vy;
}

// Here a is the distance from copy to new target, b from copy to the last commanded one, and m
// between those two targets. The first two tests ignore the cooldown, because a changed gait or a
// stopped player cannot wait; the rest respect it.
bool MovingNeedsCommand(const RemotePlayerRecord& r, const PlayerSnapshot& newest, int32_t gait, float a, float b,
                        float m, float Lx, float Ly, Engine::Vector4 c) {
    if (!r.moveActive || gait != r.moveGait) return true;
    if (newest.gait == 0 && m > 0.15f) return true;
    if (r.commandCooldown > 0) return false;
    // About 0.3 s of travel: 1.05 m at gait 2, and never below 0.5 m.
    float step = std::max(0.3f * kGaitSpeeds[std::clamp(gait, 0, 3)], 0.5f);
    if (step > b && a > b + 0.2f) return true;  // the last target is about reached
    // The old target lies farther off than the new one, so the copy would overrun.
    if (b > a + 0.3f) return true;
    if (a > 0.3f && b > 0.3f) {
        float lx = Lx - c.X, ly = Ly - c.Y, tx = r.moveTarget[0] - c.X, ty = r.moveTarget[1] - c.Y;
        // A cosine of 0.978 is a turn of about 12 degrees. Both distances exceed 0.3 m here, which
        // keeps the divisions sound.
        float cosine = (lx * tx + ly * ty) / (a * b);
        float side = std::fabs(lx * ty - ly * tx) / b;  // L's distance from the line c -> target
        if (cosine < 0.978f || side > 0.35f) return true;
    }
    return r.sinceCommand > 1;
}

void MoveWhileMoving(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, uint64_t entityId,
                     const SampledState& s, Engine::Vector4 c, const Gap& gap, double t, float dt) {
    r.settling = r.nudging = r.nudgeGaveUp = false;
    float ux = 0, uy = 0;
    float speed = std::hypot(s.vx, s.vy);
    // Below 0.3 m/s the velocity gives no dependable direction, so the direction to the sample is
    // used and the whole gap counts as lag.
    if (speed > 0.3f) {
        ux = s.vx / speed;
        uy = s.vy / speed;
    } else if (gap.h > 0.01f) {
        ux = gap.dx / gap.h;
        uy = gap.dy / gap.h;
    }
    float ahead = gap.dx * ux + gap.dy * uy;
    // Catching up starts above 1.5 m of lag and ends below 0.6 m; a copy ahead of its sample has
    // negative lag, which also ends it.
    if (ahead > 1.5f) r.catchUp = true;
    if (ahead < 0.6f) r.catchUp = false;
    int32_t gait = std::min(s.gait + (r.catchUp ? 1 : 0), 3);
    float Lx, Ly;
    LeadTarget(r, t, Lx, Ly);
    float a = Horizontal(c.X, c.Y, Lx, Ly);
    float b = Horizontal(c.X, c.Y, r.moveTarget[0], r.moveTarget[1]);
    float m = Horizontal(r.moveTarget[0], r.moveTarget[1], Lx, Ly);
    bool command = MovingNeedsCommand(r, r.history.snapshots.back(), gait, a, b, m, Lx, Ly, c);
    if (command && a >= 0.25f) SendMoveCommand(system, r, entity, entityId, c, {Lx, Ly, r.groundZ, 1}, gait);
    SlideCopy(r, entity, c, gap, dt);
}

// A standing copy close to its sample: small teleports close min(6 dt, 1) of the error a tick.
void Nudge(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, Engine::Vector4 c, Gap gap, float dt) {
    // The gap is a copy, so dropping the height of an airborne sample does not reach the caller.
    if (!gap.onGround) gap.dz = 0;
    // A height error of 1 m or more has to last over 0.4 s before it is corrected, so a brief
    // difference in level does not lift the copy.
    bool zOk = !gap.onGround || std::fabs(gap.dz) < 1 || r.heightMismatch > 0.4f;
    if (!r.nudging) {
        // Starting at 0.12 m and ending at 0.04 m keeps the nudge from toggling. Having given up
        // bars only a start caused by height.
        if (gap.h > 0.12f || (std::fabs(gap.dz) > 0.25f && zOk && !r.nudgeGaveUp)) {
            r.nudging = true;
            r.nudgeTime = 0;
        }
    } else {
        r.nudgeTime += dt;
        if (gap.h <= 0.04f && std::fabs(gap.dz) <= 0.08f) {
            r.nudging = false;
        } else if (r.nudgeTime > 1.5f) {
            r.nudging = false;
            r.nudgeGaveUp = true;
        }
    }
    if (!r.nudging && !r.turning) return;
    // At 60 ticks a second this is a tenth of the error; from dt of 1/6 s on it is all of it,
    // never more.
    float k = std::min(6 * dt, 1.0f);
    Engine::Vector4 to = c;
    if (r.nudging) {
        to.X += k * gap.dx;
        to.Y += k * gap.dy;
        if (gap.onGround && zOk) to.Z += k * gap.dz;
    }
    to.W = 1;
    TeleportRemotePuppet(system, entity.Get(), to, r.yaw);
    ++r.teleports;
}

void MoveWhileStanding(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, uint64_t entityId,
                       const SampledState& s, Engine::Vector4 c, const Gap& gap, float dt) {
    r.catchUp = false;
    // Once walking, the copy goes on until it is within 0.15 m, so it does not stop and start
    // around 0.35 m.
    if (gap.h > (r.settling ? 0.15f : 0.35f)) {
        r.settling = true;
        r.nudging = r.nudgeGaveUp = false;
        int32_t gait = gap.h > 3 ? 2 : 1;
        Engine::Vector4 target{s.x, s.y, r.groundZ, 1};
        bool command = true;
        if (r.moveActive && gait == r.moveGait) {
            float off = Horizontal(target.X, target.Y, r.moveTarget[0], r.moveTarget[1]);
            command = r.commandCooldown <= 0 && (off > 0.15f || r.sinceCommand > 1);
        }
        if (command) SendMoveCommand(system, r, entity, entityId, c, target, gait);
        SlideCopy(r, entity, c, gap, dt);
        return;
    }
    r.slideActive = r.settling = false;
    // Setting the gait to 0 marks the copy as stopped, so the stop is not repeated on later
    // standing ticks.
    if (r.moveActive || r.moveGait != 0) {
        StopCopyCommand(system, r, entity, entityId);
        r.moveGait = 0;
    }
    Nudge(system, r, entity, c, gap, dt);
}

}  // namespace

void MoveCopyByAI(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity,
                  uint64_t entityId, const SampledState& s, Engine::Vector4 c, double t, float dt) {
    Gap gap{s.x - c.X, s.y - c.Y, s.z - c.Z, 0, s.vertical == 0};
    gap.h = std::hypot(gap.dx, gap.dy);
    r.commandCooldown -= dt;
    r.sinceCommand += dt;
    r.snapLogTimer = std::max(0.0f, r.snapLogTimer - dt);
    // The height counts here, unlike in gap.h.
    if (std::sqrt(gap.dx * gap.dx + gap.dy * gap.dy + gap.dz * gap.dz) > kSnapDistance) {
        Snap(system, netId, r, entity, entityId, s, gap);
        return;
    }
    // Counts the seconds in a row that a grounded sample is over 1 m off in height; one tick
    // within that, or in the air, starts it again at 0.
    r.heightMismatch = gap.onGround && std::fabs(gap.dz) > 1 ? r.heightMismatch + dt : 0;
    if (s.gait > 0) {
        MoveWhileMoving(system, r, entity, entityId, s, c, gap, t, dt);
        return;
    }
    MoveWhileStanding(system, r, entity, entityId, s, c, gap, dt);
}

bool SendMoveCommand(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, uint64_t entityId,
                     Engine::Vector4 c, Engine::Vector4 target, int32_t gait) {
    float dx = target.X - c.X, dy = target.Y - c.Y;
    float h = std::hypot(dx, dy);
    if (h > kLongestCommand) {
        target.X = c.X + dx / h * kLongestCommand;
        target.Y = c.Y + dy / h * kLongestCommand;
    }
    target.Z = std::clamp(target.Z, c.Z - kHighestCommand, c.Z + kHighestCommand);
    target.W = 1;
    StopCopyCommand(system, r, entity, entityId);
    // The record is filled in before the scripts are asked, so a declined command also starts the
    // cooldown and is not repeated every tick.
    r.commandCooldown = kCommandCooldown;
    r.sinceCommand = 0;
    r.moveGait = gait;
    r.moveTarget[0] = target.X;
    r.moveTarget[1] = target.Y;
    r.moveTarget[2] = target.Z;
    r.moveActive = true;
    ++r.commands;
    Handle command;
    Engine::ScriptArgument result = Engine::Arg(command);
    Handle copy = entity;
    float yaw = r.yaw;
    CallScriptMethodWith(&system, "MoveRemotePuppet", &result, copy, target, yaw, gait);
    if (!command) return false;
    system.aiCommands[Engine::EntityID{entityId}] = command;
    return true;
}

}  // namespace Vantorel
