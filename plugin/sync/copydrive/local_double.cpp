/*
 * Turns the local player's position, yaw, speed and action into one copy drive command per frame
 * for the double, and starts and ends the climbs and vaults it shows. DriveDouble runs the steps
 * in a fixed order: engage, heading, traversal, jump, command, animation layer. OwnTraversal only
 * records a move in the DoubleState, and the next drives carry it out. Frame holds one call's
 * inputs, while DoubleState carries what must last between calls, such as the heading, the last
 * gait and the last position. Release clears the double's entity, moves and record but keeps the
 * log counters.
 */
#include "plugin/sync/copydrive/local_double.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plugin/core/base/angle.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/common/exploration_feature.h"
#include "plugin/sync/common/posted_call.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/animation_layer.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/drive.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/motion.h"
#include "plugin/sync/copydrive/push.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

// Every OwnTraversal call that gets past the thread check uses one up, dropped and refused ones
// too. The counter is not reset on release.
constexpr int32_t kOwnLogs = 120;
constexpr int32_t kFeatureLogs = 30;
constexpr double kDriveGap = 0.5;   // s after which the heading starts afresh
constexpr float kStandAfter = 0.4f;  // s of standing before a standing turn
// At or below this speed the layer is told the double stands: 0.25 goes in as 0.
constexpr float kLayerMoving = 0.3f;
constexpr float kFollowWithin = 1;  // m
// Bits of the value LocalFlags returns.
constexpr int32_t kCrouched = 1, kInAir = 4;

unsigned long long Id(uint64_t id) { return static_cast<unsigned long long>(id); }

bool DoubleLayer() { return Options().anim_layer && GetOption("double_layer", 1) > 0.5; }

// The flags start at 0, so if the script method writes no result the player counts as upright and
// on the ground.
int32_t LocalFlags(NetworkGameSystem& system) {
    int32_t flags = 0;
    Engine::ScriptArgument result = Engine::Arg(flags);
    CallScriptMethodWith(&system, "LocalMoveFlags", &result);
    return flags;
}

// Step 3: the double's controller, once.
bool Engage(DoubleState& d, const Handle& entity, uint64_t id) {
    if (!IsCopyDriveEngaged(kDoubleKey)) {
        // On failure d.entity keeps its old value and the drive is abandoned, so the next call
        // tries again.
        if (EngageCopyDrive(kDoubleKey, entity) != kEngaged) return false;
        d.entity = id;
        // Makes Heading take the player's yaw at once instead of damping from an old heading.
        d.lastDriveTime = 0;
        d.jump = {};
        Log::Info("[double] engaged, entity %llu", Id(id));
    }
    // Stands outside the block above, so it is checked on every drive and not just on the first.
    if (!IsAgentListed(kDoubleKey)) RetireCopyAgent(kDoubleKey, entity);
    return true;
}

// Step 6: the heading follows the player's yaw, or turns in place after standing a while.
float Heading(DoubleState& d, float yaw, float speed, int32_t action, double now, float dt) {
    const OptionsRecord& o = Options();
    // Nothing useful is left to damp from after a gap, so the heading jumps to the yaw and any
    // turn under way is dropped.
    if (d.lastDriveTime == 0 || now - d.lastDriveTime > kDriveGap) {
        d.yawVelocity = 0;
        d.turn = {};
        d.heading = yaw;
        return 0;
    }
    if (d.stillTime < kStandAfter) {
        d.turn = {};
        float aim = yaw;
        if (o.run_turn && action != 0) {
            // Only the yaw is used here, so both lean arguments are 0.
            aim = SmoothYawLead(d.lead, yaw, speed, dt, o.copydrive_turn_time, 0, 0).yaw;
        } else {
            // Drops the stored yaw, so the next run does not work out a turn rate from before the
            // pause.
            d.lead = {};
        }
        // The option can raise the turn limit above 540 but not lower it.
        d.heading = DampAngleToward(d.heading, aim, d.yawVelocity, o.copydrive_turn_time,
                                    std::max(o.copydrive_turn, 540.0f), dt);
        return 0;
    }
    float turnAngle = 0;
    EngineClipLengths clips(kDoubleKey);
    // The heading now comes from the turn clip's progress, and turnAngle is filled in for the
    // command.
    d.heading = TurnInPlace(d.turn, kDoubleKey, d.heading, yaw, d.yawVelocity, dt, turnAngle, false,
                            TurnSettingsFromOptions(), clips);
    return turnAngle;
}

// Step 10: the features the engine applies to the double while a traversal moves it, counted
// and summarised when the move ends; the watch needs hooks attached at the game's start.
void WatchFeatures(DoubleState& d, const TraversalStep& step, const Handle& entity) {
    // featureWatch remembers that a watch is running, so this branch runs once, on the first frame
    // after the move has ended.
    if (!step.active && d.featureWatch) {
        d.featureWatch = false;
        ++d.featureLogs;
        // The summary has to be read before the watch is cleared below, which empties the counts.
        Log::Info("[trv] features on the double while the move lasted: %s", SummariseWatchedFeatures().c_str());
        WatchFeaturesOf(Handle());
        return;
    }
    if (!step.active || d.featureWatch || d.featureLogs >= kFeatureLogs || GetOption("trv_diag", 0) <= 0.5) return;
    d.featureWatch = WatchFeaturesOf(entity);
    // A failed attempt leaves featureWatch false, so the next active frame tries again until
    // featureLogs reaches its limit.
    if (d.featureWatch) return;
    ++d.featureLogs;
    Log::Info("[trv] features: the diagnostic hooks are not attached (trv_diag=1 must be set before the game starts)");
}

// Step 14: the gait of the second locomotion scheme.
void FillGait(DoubleState& d, float speed, CopyDriveCommand& c) {
    const OptionsRecord& o = Options();
    GaitParameters p = GaitParametersFromOptions();
    c.fullFill = true;
    if (c.action == 1 || c.action == 3) {
        GaitRecord g;
        // A sprint skips the hysteresis and goes straight to gait 4, so the double does not climb
        // through the slower gaits while the speed builds up.
        if (c.style > 3 && (o.gait_intent || o.run_start_fast)) {
            g = {4, 4, p.p[2], 1, 1};
        } else {
            g.gait = SelectGait(d.lastGait, speed, p);
            // Gaits 1 and 2 share style 2 and the reference speed p[0]; gaits 3 and 4 use their
            // own number as the style.
            g.style = g.gait >= 3 ? g.gait : 2;
            g.referenceSpeed = g.gait == 3 ? p.p[1] : g.gait == 4 ? p.p[2] : p.p[0];
        }
        GaitPlaybackRate(g, speed, p);
        // The next frame's SelectGait starts from this gait, which is what makes the hysteresis
        // work.
        d.lastGait = g.gait;
        c.style = g.style;
        c.rate = g.rate;
        c.footScale = g.footScale;
    } else if (c.action == 6 || c.action == 8 || c.action == 9) {
        // Action 6 is the back step, 8 and 9 the side steps. Style and lastGait stay as they were.
        GaitRecord g = DirectionalGait(c.action == 6, speed, p);
        c.rate = g.rate;
        c.footScale = g.footScale;
    }
}

// Step 13: the scripts hold the double in a swing; true while they do.
bool Held(NetworkGameSystem& system, uint64_t id, float speed, float dt) {
    auto hold = system.copyActionHold.find(Engine::EntityID{id});
    if (hold == system.copyActionHold.end()) return false;
    // The scripts set the seconds and each drive takes off its dt, so 0.5 s lasts about 30 frames
    // at 60 per second. Erasing the entry ends the hold for later calls too.
    hold->second -= dt;
    if (hold->second <= 0 || speed >= GetOption("double_swing_hold_speed", 99)) {
        system.copyActionHold.erase(hold);
        return false;
    }
    return true;
}

struct Frame {
    Engine::Vector4 position;
    float yaw, speed, dt, turnAngle;
    int32_t style, action, flags;
};

// Builds the command in layers: the player's values first, then what a traversal or a hold
// overrides, then the gait, the entity to follow and the traversal's offset. Also reports through
// held whether a swing hold is running.
CopyDriveCommand Command(NetworkGameSystem& system, DoubleState& d, uint64_t id, const Frame& f,
                         const TraversalStep& step, bool& held) {
    const OptionsRecord& o = Options();
    CopyDriveCommand c;
    c.x = f.position.X;
    c.y = f.position.Y;
    c.z = f.position.Z;
    c.yaw = d.heading;
    c.speed = f.speed;
    c.maxMoveSpeed = 2000;
    c.turnRate = 2000;
    c.style = f.style;
    c.action = f.action;
    c.verticalFollow = true;
    c.notCrouched = (f.flags & kCrouched) == 0;
    c.turnAngle = f.turnAngle;
    if (step.active) {
        c.style = c.action = 0;
        c.notCrouched = false;
        c.turnAngle = 0;
    }
    // Called even when the option is off, so the time still runs down and FeedLayer still learns
    // of the hold.
    held = Held(system, id, f.speed, f.dt);
    if (held && GetOption("double_swing_hold", 1) > 0.5) {
        c.speed = 0;
        c.style = c.action = 0;
        c.notCrouched = false;
        c.turnAngle = 0;
    }
    // Comes after the overrides because FillGait chooses by action: an action they set to 0 gets
    // no gait.
    if (o.locomotion_v2) FillGait(d, c.speed, c);
    Handle player = GetLocalPlayerObject();
    if (o.copydrive_double_live && player) {
        Engine::Vector4 at = GetEntityWorldPosition(player.Get());
        // Measured before the traversal's offset is added, so a climb that lifts the double does
        // not count as distance from the player.
        float gap = std::hypot(at.X - f.position.X, at.Y - f.position.Y, at.Z - f.position.Z);
        if (gap < kFollowWithin) c.followEntity = player.Get();
    }
    c.x += step.offsetX;
    c.y += step.offsetY;
    c.z += step.offsetZ;
    return c;
}

// Step 17.
void FeedLayer(NetworkGameSystem& system, SyncState& sync, DoubleState& d, const Handle& entity, uint64_t id,
               const Frame& f, const TraversalStep& step, bool held) {
    RemotePlayerRecord& record = sync.doubleRecord;
    if (d.templateKind == 0) {
        LayerOff(record, entity);
        return;
    }
    const OptionsRecord& o = Options();
    CopyDriveFields& drive = record.drive;
    bool fast = f.speed > kLayerMoving;
    // Without a real step the direction would be noise, so the layer keeps its last course.
    if (fast && d.hasLast && std::hypot(f.position.X - d.lastX, f.position.Y - d.lastY) > 0.0001f) {
        drive.layerCourse = VelocityHeading(f.position.X - d.lastX, f.position.Y - d.lastY);
    }
    float heading = d.heading;
    // The layer has its own lead state, because feeding two different yaws into one state would
    // spoil its turn rate.
    if (o.run_turn && fast) heading = SmoothYawLead(drive.layerLead, heading, f.speed, f.dt, o.copydrive_turn_time, 0, 0).yaw;
    AnimLayerInput in;
    in.dt = f.dt;
    in.speed = fast ? f.speed : 0;
    in.moveAngle = AngleDelta(drive.layerCourse, heading);
    in.active = (f.flags & kCrouched) == 0;
    in.paused = step.active;
    in.inAir = (f.flags & kInAir) != 0;
    bool armed = false;
    Engine::ScriptArgument result = Engine::Arg(armed);
    Handle copy = entity;
    CallScriptMethodWith(&system, "DoubleArmed", &result, copy);
    in.armed = armed;
    in.busy = held;
    // in.speed is already 0 at or below kLayerMoving, so this holds whenever the double is not
    // moving fast enough for the layer.
    in.lowerOff = (held || d.turn.turning) && in.speed < kLayerMoving;
    in.gait = f.action != 0 ? sync.local.motion.gait : 0;
    in.slowWalk = system.SlowWalk();
    AddStrikeAndTraversal(system, id, d.templateKind, step, f.dt, in);
    AnimLayerFeed feed = ApplyLayer(system, kDoubleKey, record, entity, id, in);
    WriteAnimLayerDiag(system, kDoubleKey, record, entity, in, feed, f.position, in.moveAngle);
}

void Release(SyncState& sync) {
    DoubleState& d = sync.localDouble;
    ReleaseAgentSlots(kDoubleKey);
    ReleaseCopyDrive(kDoubleKey);
    // Logged before the id is cleared, since the line prints it.
    Log::Info("[double] released, entity %llu", Id(d.entity));
    d.entity = 0;
    d.traversal = {};
    d.explorationPlaying = false;
    d.turn = {};
    if (d.featureWatch) WatchFeaturesOf(Handle());
    d.featureWatch = false;
    sync.doubleRecord = RemotePlayerRecord{};
}

}  // namespace

// Returns false when the double could not be driven this time; the checks at the top leave the
// state untouched.
bool DriveDouble(NetworkGameSystem& system, const Handle& entity, Engine::Vector4 position, float yaw, float speed,
                 int32_t style, int32_t action) {
    if (!IsMultiplayerEnabled() || !CheckGameThread("DriveDouble")) return false;
    if (!entity || !IsAttachedWithTransform(entity.Get()) || !CopyDriveEngineReady()) return false;
    SyncState& sync = SyncOf(system);
    DoubleState& d = sync.localDouble;
    uint64_t id = GetEntityIdOf(entity.Get()).hash;
    if (d.entity != 0 && d.entity != id) {
        Log::Info("[double] replaced: entity %llu gives way to %llu", Id(d.entity), Id(id));
        Release(sync);
    }
    if (!Engage(d, entity, id)) return false;
    double now = system.sessionTime;
    // The first drive after engaging measures from 0 and is cut to 0.1 s, and two calls at the
    // same time still give 0.001 s.
    float dt = std::clamp(static_cast<float>(now - d.lastDriveTime), 0.001f, 0.1f);
    int32_t flags = LocalFlags(system);
    bool still = action == 0 && (flags & (kCrouched | kInAir)) == 0;
    d.stillTime = still ? d.stillTime + dt : 0;
    // Must run before lastDriveTime is updated, because Heading measures the gap from it.
    float turnAngle = Heading(d, yaw, speed, action, now, dt);
    d.lastDriveTime = now;
    // A move that waits out a start delay needs the jump gone first, so the jump is dropped and
    // its feature written back to 0.
    if (d.traversal.waiting && d.traversal.startDelay > 0 && d.jump.phase != 0) {
        d.jump = {};
        ApplyExplorationFeature(d.jump.time, entity, 0, 0);
    }
    d.templateKind = DoubleLayer() ? CopyTemplateKind(sync.doubleRecord, entity.Get(), id) : 0;
    TraversalStep step = StepTraversal(d.traversal, d.explorationPlaying, entity, id, position.X, position.Y,
                                       position.Z, dt, -1);
    WatchFeatures(d, step, entity);
    if (step.active || d.traversal.waiting) {
        d.jump = {};
    } else {
        AdvanceJumpPhase(d.jump, entity, (flags & kInAir) != 0, dt);
    }
    Frame f{position, yaw, speed, dt, turnAngle, style, action, flags};
    bool held = false;
    CopyDriveCommand c = Command(system, d, id, f, step, held);
    PushCopyDrive(kDoubleKey, c);
    FeedLayer(system, sync, d, entity, id, f, step, held);
    // Stored last, because FeedLayer needs the previous position to work out the course.
    d.lastX = position.X;
    d.lastY = position.Y;
    d.hasLast = true;
    return true;
}

void OwnTraversal(NetworkGameSystem& system, const Engine::String& text) {
    // A call from another thread is posted and ends here. The text is captured by value, since the
    // caller's string may be gone when the posted call runs.
    if (PostedFromElsewhere(system, [text](NetworkGameSystem& s) { OwnTraversal(s, text); })) return;
    DoubleState& d = SyncOf(system).localDouble;
    bool log = d.ownLogs < kOwnLogs;
    if (log) ++d.ownLogs;
    const char* text0 = text.c_str();
    if (!Options().copy_traversal || d.entity == 0) {
        if (log) {
            Log::Info("[trv] own '%s' dropped: %s", text0, !Options().copy_traversal ? "copy_traversal is off" : "no double");
        }
        return;
    }
    if (text == "0") {
        if (log) Log::Info("[trv] own end, waiting %d, active %d", d.traversal.waiting, d.traversal.active);
        EndTraversal(d.traversal, 0);
        return;
    }
    TraversalLine line;
    std::optional<std::string_view> refused;
    if (!ReadTraversalLine(text, line)) refused = "the line does not read as ten numbers";
    else refused = ValidateTraversalLine(line);
    if (refused) {
        // The reason is a string_view, which need not end in a zero, so its length is passed
        // along.
        if (log) Log::Info("[trv] own '%s' refused: %.*s", text0, static_cast<int>(refused->size()), refused->data());
        return;
    }
    // A gap is only needed when a jump is showing; otherwise the move begins without delay.
    float gap = d.jump.phase != 0 ? std::clamp(static_cast<float>(GetOption("trv_gap", 0)), 0.0f, 0.5f) : 0;
    if (log) {
        Log::Info("[trv] own begin '%s', double %llu, jump phase %d (%.2f s), gap %.2f s", text0, Id(d.entity),
                  d.jump.phase, d.jump.time, gap);
    }
    bool itp = DoubleLayer() && IsItpKind(d.templateKind) && GetOption("copy_traversal_itp", 1) > 0.5;
    BeginTraversal(d.traversal, line, gap, itp, IsFemaleKind(d.templateKind));
}

void EndDouble(NetworkGameSystem& system) {
    SyncState& sync = SyncOf(system);
    if (sync.localDouble.entity == 0) return;
    Release(sync);
}

// With the id at 0, EndDouble does nothing and OwnTraversal reports that there is no double.
void ForgetDoubleEntity(NetworkGameSystem& system) { SyncOf(system).localDouble.entity = 0; }

}  // namespace Vantorel
