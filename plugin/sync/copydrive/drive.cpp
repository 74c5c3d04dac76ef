/*
 * Moves a remote player's copy one frame at a time by handing the engine's move controller a
 * single command. DriveCopy first gets the controller engaged, then corrects a copy that strayed
 * too far, plans style, action and heading, and builds a CopyDriveCommand that traversal, option
 * overrides, the turn and a script hold change in that order before it is pushed. What must last
 * between frames (smoothed yaw, timers, jump phase, loss and failure counters) lives in the
 * record's drive fields. Place and facing come from the plain sample, the animation's speed and
 * gait from one slightly ahead.
 */
#include "plugin/sync/copydrive/drive.h"

#include <algorithm>
#include <cmath>

#include "platform/win/threads.h"
#include "plugin/core/base/angle.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/common/exploration_feature.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/ai_command.h"
#include "plugin/sync/copydrive/animation_layer.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/motion.h"
#include "plugin/sync/copydrive/push.h"
#include "plugin/sync/copydrive/traversal.h"
#include "plugin/sync/copydrive/turn.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

constexpr int32_t kLossesToGiveUp = 3;
constexpr int32_t kFailuresToGiveUp = 8;
constexpr float kRetryPause = 1;         // s between engage attempts
constexpr float kFarDistance = 3;        // m, horizontally or in height
constexpr float kFarTime = 1.5f;         // s far before the copy is put at its place
constexpr float kTooFar = 20;            // m straight that put it there at once
constexpr float kCloseGap = 1.5f;        // m within which the feed and the step limit apply
constexpr float kArmedAfter = 1.5f;      // s an item must be held to count as armed
constexpr float kStandAfter = 0.4f;      // s of standing before a standing turn
constexpr float kStatsAfter = 3;         // s of an engagement before its stats line
constexpr float kLayerMoving = 0.3f;     // m/s above which the layer takes the course

unsigned long long Id(uint64_t netId) { return static_cast<unsigned long long>(netId); }

// The engine took the controller away: the copy goes back to its AI, and respawns when its agent
// was stopped. False when the copy is given up.
bool NoteControllerLoss(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r) {
    CopyDriveFields& d = r.drive;
    d.engaged = false;
    r.moveGait = -1;
    // Read before ReleaseAgentSlots, so that the release cannot change the answer on which the
    // respawn depends.
    bool stopped = IsAgentStopped(netId);
    ReleaseAgentSlots(netId);
    ReleaseCopyDrive(netId);
    if (stopped) system.respawnList.push_back(netId);
    Log::Info("[copydrive] %llu: the engine took the controller away (%d)", Id(netId), d.controllerLosses + 1);
    // Counted before it is compared, so losses 1 and 2 allow another engagement and loss 3 does
    // not.
    if (++d.controllerLosses < kLossesToGiveUp) return true;
    d.givenUp = true;
    Log::Warning("[copydrive] %llu: back on the AI scheme for good", Id(netId));
    return false;
}

// Clears what belongs to one engagement, so that nothing of an earlier one leaks into the new
// motion. The loss and failure counters are not touched here and keep adding up across
// engagements.
void StartEngagement(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity,
                     uint64_t entityId, const SampledState& s) {
    CopyDriveFields& d = r.drive;
    StopCopyCommand(system, r, entity, entityId);
    d.engaged = true;
    d.backward = false;
    d.side = 0;
    d.sideTimer = 0;
    d.strafeSent = false;
    d.strafeLinger = 0;
    d.farTime = 0;
    d.engagedTime = 0;
    d.statsLogged = false;
    d.course = false;
    d.jump = {};
    // The jump phase was cleared just above; a feature with time, state and phase 0 tells the
    // animation the same, in case a jump was cut short.
    ApplyExplorationFeature(0, entity, 0, 0);
    d.smoothedYaw = s.yaw;
    d.yawVelocity = 0;
    Log::Info("[copydrive] %llu: engaged, entity %llu, game thread %u", Id(netId),
              static_cast<unsigned long long>(entityId), Win::GetCurrentThreadId());
}

// Step 2: true when the copy is under the copy drive for this frame.
bool Engage(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity,
            uint64_t entityId, const SampledState& s, float dt) {
    if (IsCopyDriveEngaged(netId)) return true;
    CopyDriveFields& d = r.drive;
    // d.engaged is what this code last knew, IsCopyDriveEngaged what holds now; a mismatch means a
    // loss. Unless the copy is given up the code runs on, and as the last success left the retry
    // timer at or below 0, it can engage again in this same frame.
    if (d.engaged && !NoteControllerLoss(system, netId, r)) return false;
    // A copy that is missing or not attached leaves before the timer and the failure counter, so
    // time spent out of the world costs no attempts.
    if (!entity || !IsAttachedWithTransform(entity.Get())) return false;
    d.retryTimer -= dt;
    if (d.retryTimer > 0) return false;
    uint8_t result = EngageCopyDrive(netId, entity);
    if (result != kEngaged) {
        d.retryTimer = kRetryPause;
        // Attempts come about 1 s apart, so the eighth failure falls about 7 s after the first.
        // Comparing with == writes the warning once even if the counter goes past 8.
        if (++d.engageFailures == kFailuresToGiveUp) {
            d.givenUp = true;
            Log::Warning("[copydrive] %llu: stays on the AI scheme, %s", Id(netId), EngageResultText(result));
        }
        return false;
    }
    StartEngagement(system, netId, r, entity, entityId, s);
    return true;
}

// Step 4: a copy far from its sample for long, or very far, is put there.
void KeepNear(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, const SampledState& s,
              Engine::Vector4 c, float dt) {
    float d = std::hypot(s.x - c.X, s.y - c.Y), dz = s.z - c.Z;
    CopyDriveFields& drive = r.drive;
    drive.farTime = d > kFarDistance || std::fabs(dz) > kFarDistance ? drive.farTime + dt : 0;
    // A sample 25 m off teleports the copy in the first frame, while one 4 m off waits until
    // farTime passes 1.5 s, some 91 frames at 60 a second. One near frame in between starts that
    // wait anew.
    if (std::hypot(d, dz) <= kTooFar && drive.farTime <= kFarTime) return;
    TeleportRemotePuppet(system, entity.Get(), {s.x, s.y, s.z, 1}, s.yaw);
    drive.farTime = 0;
    ++r.teleports;
}

// Steps 5 and 6: the sample the animation follows, a little ahead, and the gait meant.
SampledState AnimationSample(const RemotePlayerRecord& r, const SampledState& s, double t) {
    SampledState a = s;
    float lead = Options().copydrive_anim_lead;
    if (lead > 0 && !r.history.snapshots.empty()) {
        double newest = r.history.snapshots.back().time;
        // Leads as far as the snapshots reach, but by no more than the lead and never behind t.
        // With t 10 and lead 0.2, a newest snapshot at 10.1 gives 10.1, one at 10.5 gives 10.2 and
        // one at 9.9 gives 10.
        r.history.Sample(std::min(std::max(newest, t), t + lead), a);
    }
    return a;
}

int32_t Intent(const RemotePlayerRecord& r, const SampledState& a) {
    if (!Options().gait_intent || r.history.snapshots.empty()) return a.gait;
    // Standing wins, so a newer snapshot cannot start the legs early. Otherwise the larger gait
    // counts: 1 now and 3 in the newest snapshot gives 3, while 2 now and 0 there stays 2.
    if (a.gait == 0) return 0;
    return std::max<int32_t>(a.gait, r.history.snapshots.back().gait);
}

// The result points into the registry itself: null for an unknown id, and good only while the
// entry stays there.
const RemoteEntityInfo* InfoOf(NetworkGameSystem& system, uint64_t netId) {
    auto found = system.registry.known.find(netId);
    return found == system.registry.known.end() ? nullptr : &found->second;
}

CopyDriveCommand StartCommand(const SampledState& s, float speed, float gap) {
    const OptionsRecord& o = Options();
    CopyDriveCommand c;
    c.x = s.x;
    c.y = s.y;
    c.z = s.z;
    c.speed = speed * o.copydrive_speed_scale;
    // Near its place the copy may move at twice the sample's speed, but at least at 8: 1.4 m/s
    // gives 8, 6 m/s gives 12. Beyond 1.5 m the limit rises to 2000 so that it can catch up, and
    // the velocity feed below is switched off.
    c.maxMoveSpeed = gap > kCloseGap ? 2000 : std::max(8.0f, 2 * std::hypot(s.vx, s.vy));
    c.turnRate = 720;
    c.verticalFollow = true;
    c.followRate = o.copydrive_follow;
    c.feedVx = s.vx;
    c.feedVy = s.vy;
    c.feedRate = gap <= kCloseGap ? o.copydrive_feed : 0;
    c.notCrouched = s.crouch == 0;
    return c;
}

// Step 12: the scripts hold a copy that side-steps unarmed in its strafe pose a while longer.
void SendStrafe(NetworkGameSystem& system, CopyDriveFields& d, const Handle& entity, bool holdsItem) {
    bool strafe = !holdsItem && d.strafeLinger > 0;
    if (strafe == d.strafeSent) return;
    d.strafeSent = strafe;
    Handle copy = entity;
    CallScriptMethodWith(&system, "SetRemoteStrafe", nullptr, copy, strafe);
}

// Step 16: the layer, when it owns the copy and handles the air, shows the jump itself.
void StepJump(NetworkGameSystem& system, CopyDriveFields& d, const Handle& entity, bool airborne, bool layerOwns,
              float dt) {
    // The phase machine is still stepped, but as if on the ground, so that the jump is not shown
    // twice.
    if (layerOwns && SyncOf(system).copies.layerTuning.air) airborne = false;
    AdvanceJumpPhase(d.jump, entity, airborne, dt);
}

// Steps 15 and 16: a climb or vault moves the target and holds the jump phase.
TraversalStep Traverse(NetworkGameSystem& system, RemotePlayerRecord& r, const Handle& entity, uint64_t entityId,
                       const SampledState& s, bool layerOwns, float speed, float dt, CopyDriveCommand& c) {
    TraversalStep trav = StepTraversal(r.traversal, r.explorationPlaying, entity, entityId, s.x, s.y, s.z, dt, speed);
    c.x += trav.offsetX;
    c.y += trav.offsetY;
    c.z += trav.offsetZ;
    if (trav.active) {
        // A climb plays through the same exploration feature as a jump, so a jump phase kept alive
        // would write over it.
        r.drive.jump = {};
    } else {
        StepJump(system, r.drive, entity, s.vertical != 0, layerOwns, dt);
    }
    return trav;
}

// Step 19.
float Turn(uint64_t netId, CopyDriveFields& d, const SampledState& s, const MotionPlan& plan, bool holdsItem,
           bool traversing, float dt, CopyDriveCommand& c) {
    const OptionsRecord& o = Options();
    // A standing turn waits for 0.4 s of standing, so a short pause between steps does not start a
    // turn clip. Crouching, being off the ground and climbing rule it out too.
    bool standing =
        !plan.drivenAsMoving && s.crouch == 0 && s.vertical == 0 && d.stopTime >= kStandAfter && !traversing;
    if (standing) {
        bool look = GetOption("copy_look_lead", 1) > 0.5 && GetOption("copy_look", 1) > 0.5 && !holdsItem;
        EngineClipLengths clips(netId);
        return TurnInPlace(d.turn, netId, d.smoothedYaw, plan.heading, d.yawVelocity, dt, c.turnAngle, look,
                           TurnSettingsFromOptions(), clips);
    }
    // Drops a turn cut short by movement; LayerInput reads this flag later in the same frame to
    // set lowerOff.
    d.turn.turning = false;
    float rate = o.run_turn && plan.drivenAsMoving ? o.run_turn_rate : o.copydrive_turn;
    return DampAngleToward(d.smoothedYaw, plan.heading, d.yawVelocity, o.copydrive_turn_time, rate, dt);
}

// Step 20: true while the scripts hold the copy in an action of theirs.
bool Held(NetworkGameSystem& system, uint64_t entityId, float dt) {
    auto hold = system.copyActionHold.find(Engine::EntityID{entityId});
    if (hold == system.copyActionHold.end()) return false;
    // The frame in which the hold runs out already counts as free: with 0.01 s left and a step of
    // 1/60 s, the entry is erased and the copy moves again at once.
    hold->second -= dt;
    if (hold->second > 0) return true;
    system.copyActionHold.erase(hold);
    return false;
}

// Step 22.
void FillLocomotion(CopyDriveFields& d, const MotionPlan& plan, CopyDriveCommand& c) {
    const OptionsRecord& o = Options();
    c.fullFill = true;
    bool moving = c.action == 1 || c.action == 3 || c.action == 6 || c.action == 8 || c.action == 9;
    if (!moving) {
        // Dropping the bend and the previous course keeps the next walk from starting with a curve
        // measured against the old one.
        d.curvature = 0;
        d.previousCourse = false;
        return;
    }
    c.rate = plan.rate;
    c.footScale = plan.footScale;
    c.curvature = d.curvature * o.loco_curvature;
    c.incline = d.incline * o.loco_incline;
}

// What the layer is fed with (step 24).
struct LayerFrame {
    float speed = 0;  // of the animation sample
    float vx = 0, vy = 0;
    int32_t intent = 0;
    bool owns = false, airborne = false, holdsItem = false, held = false;
    TraversalStep traversal;
};

AnimLayerInput LayerInput(NetworkGameSystem& system, CopyDriveFields& d, uint64_t entityId, const LayerFrame& f,
                          int32_t kind, float dt) {
    const OptionsRecord& o = Options();
    AnimLayerInput in;
    in.dt = dt;
    bool fast = f.speed > kLayerMoving;
    // Drift is silenced: 0.1 m/s with intent 0 is fed as 0, but with intent 1 it is passed on.
    in.speed = f.intent != 0 || fast ? f.speed : 0;
    in.gait = f.intent;
    // The direction of a very small velocity is unsteady, so at 0.3 m/s and below the last course
    // is kept.
    if (fast) d.layerCourse = VelocityHeading(f.vx, f.vy);
    float difference = AngleDelta(d.layerCourse, d.smoothedYaw);
    if (o.run_turn && fast) difference = SmoothYawLead(d.layerLead, difference, f.speed, dt, o.copydrive_turn_time, 0, 0).yaw;
    in.moveAngle = difference;
    in.active = f.owns;
    in.inAir = f.airborne;
    in.armed = f.holdsItem;
    in.busy = f.held;
    in.lowerOff = (f.held || d.turn.turning) && in.speed < kLayerMoving;
    AddStrikeAndTraversal(system, entityId, kind, f.traversal, dt, in);
    return in;
}

// Step 24.
void FeedLayer(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity,
               uint64_t entityId, const LayerFrame& f, int32_t kind, Engine::Vector4 body, float dt) {
    if (kind == 0 && !Options().anim_layer_diag) {
        LayerOff(r, entity);
        return;
    }
    AnimLayerInput in = LayerInput(system, r.drive, entityId, f, kind, dt);
    // Kind 0 gets here only for the diagnostics: the feed is computed with clip set 0, and as
    // ComputeLayerFeed is not given the entity, the copy itself is left alone.
    AnimLayerFeed feed = kind != 0 ? ApplyLayer(system, netId, r, entity, entityId, in)
                                   : ComputeLayerFeed(r.layer.state, in, LayerClipSetOf(0), SyncOf(system).copies.layerTuning);
    WriteAnimLayerDiag(system, netId, r, entity, in, feed, body, in.moveAngle);
}

const char* AgentText(uint64_t netId) {
    if (IsAgentStopped(netId)) return "stopped";
    return IsAgentListed(netId) ? "retiring" : "running";
}

// Steps 25 and 26.
void Housekeep(uint64_t netId, CopyDriveFields& d, const Handle& entity) {
    // RetireCopyAgent acts, so it is tested last. A try that returns false is repeated in the next
    // frame, and an agent already listed is not retired twice.
    if (!Options().copydrive_ai && !IsAgentListed(netId) && RetireCopyAgent(netId, entity)) {
        Log::Info("[copydrive] %llu: AI agent retired", Id(netId));
    }
    if (d.statsLogged || d.engagedTime <= kStatsAfter) return;
    CopyDriveStats stats;
    if (!ReadCopyDriveStats(netId, stats)) return;
    d.statsLogged = true;
    Log::Info("[copydrive] %llu: %u steps on thread %u, %u anim calls on thread %u, driver %s, gap %.2f m, AI %s",
              Id(netId), stats.moveSteps, stats.moveThread, stats.animSteps, stats.animThread,
              stats.driverBound ? "bound" : "NOT bound", stats.gap, AgentText(netId));
}

}  // namespace

void AdvanceJumpPhase(JumpPhase& jump, const Handle& entity, bool airborne, float dt) {
    JumpWrite write = StepJumpPhase(jump, airborne, Options().copydrive_jump, dt);
    if (write.write) ApplyExplorationFeature(jump.time, entity, write.jumping ? 1 : 0, write.featurePhase);
}

bool DriveCopy(NetworkGameSystem& system, uint64_t netId, RemotePlayerRecord& r, const Handle& entity,
               uint64_t entityId, const SampledState& s, Engine::Vector4 current, double t, float dt) {
    if (!Engage(system, netId, r, entity, entityId, s, dt)) return false;
    const OptionsRecord& o = Options();
    CopyDriveFields& d = r.drive;
    d.engagedTime += dt;
    KeepNear(system, r, entity, s, current, dt);
    SampledState a = AnimationSample(r, s, t);
    float speed = std::hypot(a.vx, a.vy);
    const RemoteEntityInfo* info = InfoOf(system, netId);
    bool holdsItem = info && info->armed != 0;
    MotionInput in;
    in.sampleYaw = s.yaw;
    in.vx = s.vx;
    in.vy = s.vy;
    in.animVx = a.vx;
    in.animVy = a.vy;
    in.animVz = a.vz;
    in.animVertical = a.vertical != 0;
    in.gaitSent = a.gaitSent != 0;
    in.intent = Intent(r, a);
    // holdsItem comes first because it also proves that info is not null. An item equipped at
    // session time 100 counts as armed only after 101.5.
    in.armed = holdsItem && system.sessionTime - info->equipTime > kArmedAfter;
    in.crouching = s.crouch != 0;
    MotionPlan plan = PlanCopyMotion(d, in, speed, dt, MotionSettingsFromOptions());
    int32_t kind = o.anim_layer ? CopyTemplateKind(r, entity.Get(), entityId) : 0;
    // Crouching ends the ownership but not the kind, so FeedLayer still runs with the layer
    // inactive and can bring it to an end.
    bool layerOwns = kind != 0 && s.crouch == 0;
    CopyDriveCommand c = StartCommand(s, speed, std::hypot(s.x - current.X, s.y - current.Y));
    c.style = plan.style;
    c.action = plan.action;
    SendStrafe(system, d, entity, holdsItem);
    TraversalStep trav = Traverse(system, r, entity, entityId, s, layerOwns, speed, dt, c);
    // Must come before Turn, which steers towards plan.heading. A layered or climbing copy faces
    // where its sample faces instead of along its course.
    if (layerOwns || trav.active) plan.heading = s.yaw;
    c.z += o.copydrive_zoff;
    c.sampleTime = t;
    c.delay = r.delay;
    if (o.copydrive_style >= 0) c.style = o.copydrive_style;
    if (o.copydrive_action >= 0) c.action = o.copydrive_action;
    float yaw = Turn(netId, d, s, plan, holdsItem, trav.active, dt, c);
    d.smoothedYaw = c.yaw = r.yaw = yaw;
    bool held = Held(system, entityId, dt);
    // The target and the yaw stay in the command, so a held copy keeps following its sample.
    // Coming after the option overrides, this wins over them.
    if (held || trav.active) {
        c.style = c.action = 0;
        c.notCrouched = false;
        c.turnAngle = 0;
    }
    if (o.locomotion_v2) FillLocomotion(d, plan, c);
    r.moveGait = c.style * 100 + c.action;
    PushCopyDrive(netId, c);
    // Filled by position, so the order must match LayerFrame: four flags stand in a row, and a
    // swap of two would still compile.
    LayerFrame layer{speed, a.vx, a.vy, in.intent, layerOwns, s.vertical != 0, holdsItem, held, trav};
    FeedLayer(system, netId, r, entity, entityId, layer, kind, current, dt);
    Housekeep(netId, d, entity);
    return true;
}

}  // namespace Vantorel
