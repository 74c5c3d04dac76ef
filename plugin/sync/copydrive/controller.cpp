/*
 * Implements an engine movement controller that steers a remote player's copy, by filling a method
 * table with functions of its own. WriteCopyDriveState stores a target; the engine then calls the
 * move step, which turns that target into a bounded displacement and turn, and the animation step,
 * which advances a clip clock and sends a locomotion block to the bound driver. Steps can run on
 * other threads than the writer, so the state is copied under stateLock, while binding, unbinding
 * and sending share driverLock; the two locks are never held together. The table has to be built
 * before a controller is initialized with it.
 */
#include "plugin/sync/copydrive/controller.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/engine/cname.h"
#include "platform/engine/name_pool.h"
#include "platform/win/threads.h"
#include "plugin/core/base/angle.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/copydrive/locomotion_diagnostics.h"

namespace Vantorel {
namespace {

constexpr int kSlots = 19;
constexpr char kControllerName[] = "VantorelCopyDrive";
using namespace Layout;

constexpr uint64_t kSourceDriver = 0x48;  // driver source pointer of the bind operation's source
// The count starts at 0 after a write, so 31 steps still move the copy, about half a second at 60
// steps a second. After that it stands until the next write.
constexpr uint32_t kStepsBeforeStill = 30;
constexpr float kPi = 3.14159265358979f;

std::atomic<uint32_t> unbindsAtDelete{0};
// The address of this array also identifies a controller as one of these, see IsCopyController. A
// copy of the table elsewhere would not be recognized.
const void* copyDriveTable[kSlots] = {};

// Steps work on this copy, so they see one consistent state and hold the lock no longer than the
// copying takes.
CopyDriveState CopyState(CopyController& controller) {
    controller.stateLock.Lock();
    CopyDriveState state = controller.state;
    controller.stateLock.Unlock();
    return state;
}

float EngineStep(const CopyController& controller) {
    return std::clamp(controller.engineStep.load(std::memory_order_relaxed), 0.001f, 0.1f);
}

// Step 6 of the move step: the local double holds to its player, led a little ahead.
void FollowEntity(CopyController& c, CopyDriveState& s, uint32_t n, float step) {
    EntityPlace p{};
    // The followed entity is read only in the first four steps after a write (n 0 to 3). One sum
    // tests all three coordinates, since a NaN or an infinity in any of them makes it non-finite.
    // Dropping the previous place keeps a later lead from being computed across the gap.
    if (!s.followedEntity || n > 3 || !ReadEntityPlace(s.followedEntity, p) || !std::isfinite(p.x + p.y + p.z)) {
        c.havePrevious = false;
        return;
    }
    float dx = p.x - s.targetX, dy = p.y - s.targetY, dz = p.z - s.targetZ;
    // Compares squares: only an entity within 2 m of the written target replaces it; farther away
    // the written target stays.
    if (dx * dx + dy * dy + dz * dz < 4) {
        s.targetX = p.x;
        s.targetY = p.y;
        float lead = Options().copydrive_double_lead;
        float movedX = p.x - c.previousFollowX, movedY = p.y - c.previousFollowY;
        // The lead repeats the last movement, scaled to the current step. With lead 1 and equal
        // steps, 0.05 m moved puts the target 0.05 m ahead. A movement of 1 m or more in one step
        // counts as a jump and gets no lead, and the step ratio is capped at 2.
        if (lead > 0 && c.havePrevious && c.previousStep > 0.001f && std::hypot(movedX, movedY) < 1) {
            float scale = lead * std::min(2.0f, step / c.previousStep);
            s.targetX = p.x + movedX * scale;
            s.targetY = p.y + movedY * scale;
        }
    }
    // Keeps the entity's own place, not the led target; otherwise each lead would feed into the
    // next movement.
    c.previousFollowX = p.x;
    c.previousFollowY = p.y;
    c.previousStep = step;
    c.havePrevious = true;
}

// Step 7: the place of the entity that owns the move component. An object met before under the
// same owner naming is not asked about again; one not met before is.
bool ReadOwnerPlace(CopyController& c, EntityPlace& q) {
    ReadableOwner& known = c.readable;
    uint32_t naming = c.ownerNamings.load(std::memory_order_relaxed);
    // A new owner naming clears the remembered pointers, so an object newly placed at an old
    // address is checked again.
    if (known.naming != naming) known = {.naming = naming};
    const void* component = c.owner;
    // Follows component, entity and transform in turn. A pointer is remembered only after its
    // check has passed, and the check is skipped while the pointer stays the same, which spares
    // the costly memory queries in each step.
    if (!component || (component != known.component && !IsEngineObject(component, kMoveComponentSize))) return false;
    known.component = component;
    const void* entity = FieldAt<const void*>(component, kMoveComponentOwner);
    if (!entity || (entity != known.entity && !IsEngineObject(entity, kEntityAttachState + 1))) return false;
    known.entity = entity;
    const void* transform = FieldAt<const void*>(entity, kEntityTransform);
    // The engine changes the state on its thread while its workers step here.
    if (LoadFieldAt<uint8_t>(entity, kEntityAttachState) != kAttached || !transform) return false;
    if (transform != known.transform && !IsReadableMemory(transform, kTransformRead)) return false;
    known.transform = transform;
    q = PlaceOfTransform(transform);
    return true;
}

bool Finite(const float* v, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

// Steps 8 to 13: the bounded step toward the target and the turn toward its yaw.
bool ComputeMove(CopyController& c, const CopyDriveState& s, const EntityPlace& q, float dt, float move[3], float& turn) {
    // Without verticalFollow the height error is 0, so the step leaves the height alone.
    float e[3] = {s.targetX - q.x, s.targetY - q.y, s.verticalFollow ? s.targetZ - q.z : 0};
    float gap = std::hypot(e[0], e[1]);
    c.gap.store(gap, std::memory_order_relaxed);
    // Up to 1.5 m the copy eases in; beyond that it takes the whole gap at once, and the speed
    // limit below sets the pace.
    if (s.followRate > 0 && gap <= 1.5f) {
        const float v[3] = {s.feedVx, s.feedVy, 0};
        for (int i = 0; i < 3; ++i) {
            // The exponential makes the easing independent of the step length: rate 10 over 0.1 s
            // closes 1 - e^-1, about 63% of the gap. With a feedRate, the movement expected from
            // the velocity is taken in full and only the remaining error is eased.
            move[i] = s.feedRate > 0 ? v[i] * dt + (e[i] - v[i] * dt) * (1 - std::exp(-s.feedRate * dt))
                                     : e[i] * (1 - std::exp(-s.followRate * dt));
        }
    } else {
        std::copy(e, e + 3, move);
    }
    // The limit never drops below 1 m/s. Example: maxMoveSpeed 6 and dt 0.05 allow 0.3 m. Scaling
    // x and y by the same factor keeps the direction.
    float most = std::max(1.0f, s.maxMoveSpeed) * dt;
    float horizontal = std::hypot(move[0], move[1]);
    if (horizontal > most) {
        move[0] *= most / horizontal;
        move[1] *= most / horizontal;
    }
    float rise = std::max(6.0f, s.maxMoveSpeed) * dt;
    move[2] = std::clamp(move[2], -rise, rise);
    float turnMost = s.turnRate * dt;
    turn = std::clamp(AngleDelta(q.yaw, s.targetYaw), -turnMost, turnMost);
    // Has to be tested here, because a NaN slips through the comparisons and clamps above. False
    // makes the caller keep the stillness it has already written.
    if (!Finite(move, 3) || !std::isfinite(turn)) return false;
    for (int i = 0; i < 3; ++i) move[i] = std::clamp(move[i], -32.0f, 32.0f);
    c.lastStepLength.store(std::hypot(move[0], move[1]), std::memory_order_relaxed);
    return true;
}

// Lengths of 0.05 s or less count as not given. The result is then positive in every case, which
// the divisions and fmod of the clip clock rely on.
float ClipLengthFor(const CopyDriveState& s) {
    if (s.clipLength > 0.05f) return s.clipLength;
    if (s.action == 0) return 4;
    return s.style >= 4 ? 1.7f : 3;
}

bool KeepsPhaseOnStop(int32_t action) { return action == 3 || action == 6 || action == 8 || action == 9; }

// Steps 5 to 9 of the animation step: the clip clock across keys, stops and restarts.
void AdvanceClipClock(CopyController& c, const CopyDriveState& s, float dt) {
    // Packs both numbers into one key, so action must stay within 0..255 for the % 256 below to
    // recover it. Style 2 with action 3 gives 515, and 515 % 256 is 3.
    int32_t key = s.style * 256 + s.action;
    float length = ClipLengthFor(s);
    if (key == c.lastKey) {
        if (!s.restart && s.action != 0 && c.lastLength > 0.05f && std::fabs(length - c.lastLength) > 0.005f) {
            // The same clip with a new length keeps its phase: 1 s into a 2 s clip becomes 1.5 s
            // when the length turns to 3 s.
            c.clipTime *= length / c.lastLength;
        }
        c.clipTime += dt * std::clamp(s.playbackRate, 0.25f, 4.0f);
        if (s.action == 0) c.idleTime += dt;
    } else {
        int32_t lastAction = c.lastKey >= 0 ? c.lastKey % 256 : 0;
        if (s.restart) {
            // A restart takes its own start phase and drops the saved one, so a later start can't
            // resume from before it.
            c.clipTime = s.startPhase * length;
            c.savedPhase = -1;
        } else if (c.lastKey >= 0 && lastAction != 0 && s.action != 0 && c.lastLength > 0.05f) {
            // From one movement to another the phase carries over, so the feet don't jump: 2.5 s
            // in a 2 s clip is phase 0.25, or 0.75 s in a 3 s clip.
            c.clipTime = std::fmod(c.clipTime, c.lastLength) / c.lastLength * length;
        } else if (s.action != 0 && c.savedPhase >= 0 && c.idleTime < 0.4f) {
            // After a stop shorter than 0.4 s, the movement resumes at the phase saved when it
            // stopped.
            c.clipTime = c.savedPhase * length;
        } else {
            if (c.lastKey >= 0 && KeepsPhaseOnStop(lastAction) && c.lastLength > 0.05f) {
                // Must happen before clipTime is cleared and lastLength is replaced, since the
                // phase comes from both.
                c.savedPhase = std::fmod(c.clipTime, c.lastLength) / c.lastLength;
                c.idleTime = 0;
            }
            c.clipTime = 0;
            c.timeResets.fetch_add(1, std::memory_order_relaxed);
        }
        c.lastKey = key;
    }
    c.lastLength = length;
    if (c.clipTime < length) return;
    if (s.restart) {
        // A restarted clip doesn't loop: it holds 0.02 s before its end.
        c.clipTime = std::max(length - 0.02f, 0.0f);
    } else if (s.timeWrap || c.clipTime >= 64 * length) {
        // Without timeWrap the clock may run past the clip's length, but it is folded back at 64
        // lengths so that it can't grow without bound.
        c.clipTime = std::fmod(c.clipTime, length);
    }
}

LocomotionBlock BuildBlock(const CopyDriveState& s) {
    LocomotionBlock block{};
    block.controllerName = CopyControllerNameHash();
    block.footScale = 1;
    // An inactive state still yields a valid block with the controller's name and a foot scale of
    // 1; the rest stays zero. Without fullFill, only style, action, start angle and speed are
    // added.
    if (!s.active) return block;
    block.style = s.style;
    block.action = s.action;
    block.startAngle = s.startAngle;
    block.speed = s.speed;
    if (!s.fullFill) return block;
    block.curvature = s.curvature;
    block.incline = s.incline;
    block.deltaZ = s.deltaZ;
    block.stairs = s.stairs;
    block.groundAngle = s.groundAngle;
    block.footScale = s.footScale;
    block.wrappers = s.wrappers;
    return block;
}

// The followed entity's place for the jitter table's F rows.
void ProbeFollowedEntity(CopyController& c, const CopyDriveState& s) {
    EntityPlace p{};
    if (!s.followedEntity || !ReadEntityPlace(s.followedEntity, p)) return;
    c.probeX.store(p.x, std::memory_order_relaxed);
    c.probeY.store(p.y, std::memory_order_relaxed);
    c.probeMs.store(PerfMilliseconds(), std::memory_order_relaxed);
}

void ENGINE_CALL WriteNoFlag(CopyController*, uint8_t* flag) {
    if (flag) *flag = 0;
}

bool ENGINE_CALL AlwaysTrue(CopyController*) { return true; }

void ENGINE_CALL DoNothing(CopyController*) {}

}  // namespace

// For a single writer. The entry's sequence is odd while it is being written and even again
// afterwards, so a reader can notice a torn entry without making the step wait for a lock.
void JitterRing::Add(const JitterValues& v) {
    constexpr auto relaxed = std::memory_order_relaxed;
    uint32_t index = writeIndex_.load(relaxed);
    Entry& e = entries_[index % kSize];
    uint32_t sequence = e.sequence.load(relaxed);
    e.sequence.store(sequence + 1, relaxed);
    // Keeps the odd sequence ahead of the values: a reader that sees a new value also finds the
    // sequence changed.
    std::atomic_thread_fence(std::memory_order_release);
    e.ms.store(v.ms, relaxed);
    const float values[9] = {v.tx, v.ty, v.ex, v.ey, v.dx, v.dy, v.dt, v.tickX, v.tickY};
    for (int i = 0; i < 9; ++i) e.values[i].store(values[i], relaxed);
    e.sequence.store(sequence + 2, std::memory_order_release);
    // Published last, so a reader that sees the new index also sees the finished entry.
    writeIndex_.store(index + 1, std::memory_order_release);
}

// For one reader at a time, as readIndex_ is a plain field. out needs room for kSize - 1 entries,
// and the return value says how many were filled.
uint32_t JitterRing::Take(JitterValues* out) {
    constexpr auto relaxed = std::memory_order_relaxed;
    uint32_t end = writeIndex_.load(std::memory_order_acquire);
    // A reader that fell behind skips to the newest kSize - 1 entries. The oldest slot is left out
    // because the writer overwrites it next.
    if (end - readIndex_ > kSize - 1) readIndex_ = end - (kSize - 1);
    uint32_t taken = 0;
    for (; readIndex_ != end; ++readIndex_) {
        Entry& e = entries_[readIndex_ % kSize];
        uint32_t before = e.sequence.load(std::memory_order_acquire);
        float values[9];
        double ms = e.ms.load(relaxed);
        for (int i = 0; i < 9; ++i) values[i] = e.values[i].load(relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) != 0 || e.sequence.load(relaxed) != before) continue;  // written meanwhile
        out[taken++] = {ms, values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8]};
    }
    return taken;
}

// Not recursive: a thread that already holds the lock would wait here forever. Since waiting burns
// processor time, the lock suits short sections.
void SpinLock::Lock() {
    while (held_.exchange(1, std::memory_order_acquire) != 0) _mm_pause();
}

// One set shared by all controllers. Its functions are called without a test for null, so they
// must be set before a driver is bound.
DriverFunctions& CopyDriverFunctions() {
    static DriverFunctions functions;
    return functions;
}

// Made (and its text kept by the engine) on the game thread, when the table is built.
uint64_t CopyControllerNameHash() {
    static const uint64_t name = Engine::NamePool::Add(kControllerName).hash;
    return name;
}

// Builds the table once per process; later calls ignore their arguments and return the same array.
// The name is made first, so that its registration happens in this call and not in a step on
// another thread.
const void* const* BuildCopyDriveTable(const void* const* engineTable, void* emptyMethod) {
    auto& table = copyDriveTable;
    static std::once_flag once;
    std::call_once(once, [&] {
        CopyControllerNameHash();
        // Fills all slots before the own methods go in, so that a slot without one still leads to
        // a callable function.
        for (const void*& slot : table) slot = emptyMethod;
        table[0] = engineTable[0];
        table[1] = reinterpret_cast<const void*>(&CopyControllerDelete);
        table[3] = reinterpret_cast<const void*>(&CopyControllerSetStep);
        table[4] = reinterpret_cast<const void*>(&CopyControllerMoveStep);
        table[5] = reinterpret_cast<const void*>(&WriteNoFlag);
        table[8] = reinterpret_cast<const void*>(&CopyControllerAnimStep);
        table[11] = reinterpret_cast<const void*>(&CopyControllerName);
        table[12] = reinterpret_cast<const void*>(&AlwaysTrue);
        table[15] = reinterpret_cast<const void*>(&CopyControllerOwnerChanged);
        table[16] = reinterpret_cast<const void*>(&CopyControllerBindDriver);
        table[17] = reinterpret_cast<const void*>(&CopyControllerUnbindDriver);
        table[18] = reinterpret_cast<const void*>(&DoNothing);
    });
    return table;
}

// Needs memory that already holds a constructed controller, as the destructor runs first, and no
// step may be using it meanwhile. The table is set after the construction, which would overwrite
// it.
void InitCopyController(CopyController& controller, const void* const* table) {
    controller.~CopyController();
    std::memset(static_cast<void*>(&controller), 0, sizeof controller);
    new (&controller) CopyController();
    controller.table = table;
    controller.engaged = INT_MAX;
}

void WriteCopyDriveState(CopyController& controller, const CopyDriveState& state) {
    controller.stateLock.Lock();
    controller.state = state;
    controller.stateLock.Unlock();
    // Gives the target a fresh life: the next 31 move steps may act on it, and the first four of
    // them may read the followed entity.
    controller.stepsSinceWrite.store(0, std::memory_order_relaxed);
}

void DeactivateCopyDrive(CopyController& controller) {
    controller.stateLock.Lock();
    // Changes only the flag. The move step then reports stillness, while the animation step goes
    // on sending blocks, now without movement.
    controller.state.active = false;
    controller.stateLock.Unlock();
}

// Unbinds and clears the owner but doesn't free the memory; the pointer is handed back. Exchanging
// the flag under the lock makes sure a bound driver is unbound only once, whichever path gets
// there first.
void* ENGINE_CALL CopyControllerDelete(CopyController* c) {
    c->driverLock.Lock();
    if (c->driverBound.exchange(false)) {
        CopyDriverFunctions().unbind(c->driver, nullptr, nullptr, nullptr);
        unbindsAtDelete.fetch_add(1, std::memory_order_relaxed);
    }
    c->driverLock.Unlock();
    c->attached = 0;
    c->owner = nullptr;
    return c;
}

void ENGINE_CALL CopyControllerSetStep(CopyController* c, float dt) {
    // A step of 0, a negative one, NaN or one of a second and more is ignored, and the last good
    // value stays.
    if (dt > 0 && dt < 1) c->engineStep.store(dt, std::memory_order_relaxed);
}

void ENGINE_CALL CopyControllerMoveStep(CopyController* c, float* translation, float* rotation) {
    // No movement and the identity rotation are written first, so every early return below leaves
    // a valid result.
    const float still[4] = {0, 0, 0, 1};
    std::copy(still, still + 4, translation);
    std::copy(still, still + 4, rotation);
    c->moveSteps.fetch_add(1, std::memory_order_relaxed);
    c->moveThread.store(Win::GetCurrentThreadId(), std::memory_order_relaxed);
    CopyDriveState s = CopyState(*c);
    // Returns the count before the increment, so the first step after a write sees 0.
    uint32_t n = c->stepsSinceWrite.fetch_add(1, std::memory_order_relaxed);
    if (!s.active || n > kStepsBeforeStill) return;
    float dt = EngineStep(*c);
    const float writtenX = s.targetX, writtenY = s.targetY;  // before the followed entity moves it
    FollowEntity(*c, s, n, dt);
    EntityPlace q{};
    if (!ReadOwnerPlace(*c, q)) return;
    float move[3];
    float turn = 0;
    if (!ComputeMove(*c, s, q, dt, move, turn)) return;
    if (Options().copydrive_diag_jitter) {
        c->jitter.Add({PerfMilliseconds(), s.targetX, s.targetY, q.x, q.y, move[0], move[1], dt, writtenX, writtenY});
    }
    translation[0] = move[0];
    translation[1] = move[1];
    translation[2] = move[2];
    // A quaternion takes half the angle, in radians: turn / 2 × pi / 180. A turn of 90 degrees
    // gives z and w of about 0.707 each.
    float half = turn * kPi / 360;
    rotation[2] = std::sin(half);
    rotation[3] = std::cos(half);
}

bool ENGINE_CALL CopyControllerAnimStep(CopyController* c, float dt) {
    c->animSteps.fetch_add(1, std::memory_order_relaxed);
    c->animThread.store(Win::GetCurrentThreadId(), std::memory_order_relaxed);
    if (!c->driverBound.load(std::memory_order_relaxed)) return false;
    CopyDriveState s = CopyState(*c);
    if (Options().copydrive_diag_jitter) ProbeFollowedEntity(*c, s);
    LocomotionBlock block = BuildBlock(s);
    // A dt outside 0 to 0.5 s is replaced by the last step the engine set, so a hitch can't throw
    // the clip clock far ahead.
    float step = dt > 0 && dt < 0.5f ? dt : EngineStep(*c);
    AdvanceClipClock(*c, s, step);
    c->clipTimeSent.store(c->clipTime, std::memory_order_relaxed);
    block.playback = Options().copydrive_cliptime ? c->clipTime : 0;
    c->driverLock.Lock();
    // Tests the flag again under the lock, as the driver can be unbound between the first test and
    // here.
    bool sent = c->driverBound.load(std::memory_order_relaxed) && CopyDriverFunctions().sendBlock(c->driver, &block);
    c->driverLock.Unlock();
    return sent;
}

uint64_t* ENGINE_CALL CopyControllerName(CopyController*, uint64_t* name) {
    *name = CopyControllerNameHash();
    return name;
}

bool ENGINE_CALL CopyControllerOwnerChanged(CopyController* c, void*, const void* entityHandle) {
    // Counted even when the same entity comes back, so that ReadOwnerPlace checks its pointers
    // anew.
    c->ownerNamings.fetch_add(1, std::memory_order_relaxed);
    uint64_t id = 0;
    if (IsReadableMemory(entityHandle, sizeof(void*))) {
        const void* entity = FieldAt<const void*>(entityHandle, 0);
        if (IsEngineObject(entity, kEntityId + 8)) id = FieldAt<uint64_t>(entity, kEntityId);
    }
    // True reports a change of owner. An unreadable handle gives id 0, which counts as a change
    // each time.
    if (id != 0 && id == c->keptEntityId) return false;
    c->keptEntityId = id;
    return true;
}

void ENGINE_CALL CopyControllerBindDriver(CopyController* c, void* source, void* a, void* b) {
    // A source without a driver pointer is turned away, so driverBound never becomes true for it
    // and no block is sent.
    if (!IsReadableMemory(source, kSourceDriver + 8) || !FieldAt<void*>(source, kSourceDriver)) return;
    c->driverLock.Lock();
    CopyDriverFunctions().bind(c->driver, source, a, b);
    // Set after the bind and inside the lock, so a step can't send to a driver that is only half
    // bound.
    c->driverBound.store(true, std::memory_order_relaxed);
    c->driverLock.Unlock();
}

void ENGINE_CALL CopyControllerUnbindDriver(CopyController* c, void* a, void* b, void* d) {
    c->driverLock.Lock();
    if (c->driverBound.exchange(false)) CopyDriverFunctions().unbind(c->driver, a, b, d);
    c->driverLock.Unlock();
}

// Unbinds from outside the engine's own calls. The shared flag keeps this, the unbind slot and the
// delete slot from unbinding the same driver twice.
bool UnbindDriverIfBound(CopyController& c) {
    c.driverLock.Lock();
    bool wasBound = c.driverBound.exchange(false);
    if (wasBound) CopyDriverFunctions().unbind(c.driver, nullptr, nullptr, nullptr);
    c.driverLock.Unlock();
    return wasBound;
}

// Compares the table pointer at the start of the object with the address of the own table, after
// checking that it can be read.
bool IsCopyController(const void* controller) {
    return IsReadableMemory(controller, sizeof(void*)) && FieldAt<const void* const*>(controller, 0) == copyDriveTable;
}

uint32_t UnbindsAtDelete() { return unbindsAtDelete.load(std::memory_order_relaxed); }

}  // namespace Vantorel
