#pragma once
// The plug-in's move controller, as the engine holds it in a copy's move component: an engine
// controller base (operation table "VantorelCopyDrive"), the embedded animation driver, and the
// copy's drive state that the game thread writes and the engine's steps read. The operations run
// on whatever engine thread steps the component: they allocate nothing, take no mutex, check every
// engine object before they first read it, and hold a spin lock only to copy the state or around
// one engine call. Values that other threads read while a step writes them are relaxed atomics.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/engine_call.h"

namespace Vantorel {

// An i32 exchanged to 1, with a pause between attempts; released by a store of 0.
class SpinLock {
public:
    void Lock();
    void Unlock() { held_.store(0, std::memory_order_release); }

private:
    std::atomic<int32_t> held_{0};
};

// What the game thread wants of a copy; copied whole under the state lock.
struct CopyDriveState {
    float targetX = 0, targetY = 0, targetZ = 0;
    float targetYaw = 0;  // deg
    float speed = 0;      // m/s
    float maxMoveSpeed = 8;
    float turnRate = 540;  // deg/s
    int32_t style = 0;
    int32_t action = 0;
    bool verticalFollow = true;
    float followRate = 0;  // 1/s
    float feedVx = 0, feedVy = 0;
    float feedRate = 0;  // 1/s
    bool active = false;
    float clipLength = 0;
    float playbackRate = 1;
    bool restart = false;
    float startPhase = 0;               // 0..1
    const void* followedEntity = nullptr;  // the local double's player; null for remote copies
    float startAngle = 0;               // deg
    bool timeWrap = true;
    bool fullFill = false;
    float footScale = 1, curvature = 0, incline = 0, groundAngle = 0, deltaZ = 0;
    bool stairs = false;
    bool wrappers = false;
};

// The record each animation step hands to "send block"; byte offsets fixed.
struct LocomotionBlock {
    uint64_t controllerName;
    int32_t zero0;
    int32_t style;
    int32_t action;
    float curvature;
    float incline;
    float deltaZ;
    uint8_t stairs;
    uint8_t pad0[3];
    float groundAngle;
    float playback;  // clip time, s
    float footScale;
    float startAngle;
    uint8_t wrappers;
    uint8_t pad1[3];
    float speed;
    uint32_t zero1;
};
static_assert(sizeof(LocomotionBlock) == 0x40);
static_assert(offsetof(LocomotionBlock, playback) == 0x28 && offsetof(LocomotionBlock, speed) == 0x38);

// One move step as the jitter table shows it: the target the step used, the entity's place, the
// step, and the target as the game thread wrote it.
struct JitterValues {
    double ms = 0;
    float tx = 0, ty = 0, ex = 0, ey = 0;
    float dx = 0, dy = 0, dt = 0;
    float tickX = 0, tickY = 0;
};

// The last 256 move steps, written by the stepping engine thread and read by the game thread
// without a lock: each value is a relaxed atomic and each entry's sequence count is odd while it
// is written, so a reader skips an entry that a step overwrote under it.
class JitterRing {
public:
    static constexpr uint32_t kSize = 256;

    void Add(const JitterValues& v);
    // The entries added since the last Take, the last 255 at most, oldest first; returns how many
    // went into `out` (of room for kSize - 1).
    uint32_t Take(JitterValues* out);

private:
    struct Entry {
        std::atomic<uint32_t> sequence{0};
        std::atomic<double> ms{0};
        std::atomic<float> values[9] = {};
    };
    Entry entries_[kSize];
    std::atomic<uint32_t> writeIndex_{0};
    uint32_t readIndex_ = 0;  // game thread
};

// The game thread's memory of its pushes to one controller: stop and gait-transition clips and
// the clip length lookups. Reset with the controller; the engine's steps never read it.
struct PushMemory {
    uint64_t lastPushMs = 0;  // 0 before the first push
    int32_t lastAction = 0, lastStyle = 0;
    float movingTime = 0;  // s of moving actions since the last standing push
    float transitionLeft = 0, blendFrom = 0;
    int32_t transitionAction = 0, transitionStyle = 0;
    float stopLeft = 0;  // s; below 0 while a stop is armed but its length not yet known
    int32_t stopAction = 0, stopStyle = 0;
    int32_t lookupKey = -1;  // style * 256 + action of the last clip length lookup
    uint64_t lookupMs = 0;
    float keptLength = 0, loggedLength = 0;
    std::string_view clipName;  // of the clip sent last, for the diagnostics
    // The per-second line's counts.
    int32_t diagStyle = -1, diagAction = -1;
    int32_t styleChanges = 0, actionChanges = 0;
    float minSpeed = 1e9f, maxSpeed = 0;
    uint64_t diagLineMs = 0;  // 0 before the first counted push
    // The jitter table's previous F row.
    bool haveRow = false;
    float rowEx = 0, rowEy = 0, rowTx = 0, rowTy = 0, rowPhase = 0;
};

// The engine objects of its own that the move step found readable: its move component, the
// component's entity and the entity's transform, with the owner naming it found them under.
struct ReadableOwner {
    const void* component = nullptr;
    const void* entity = nullptr;
    const void* transform = nullptr;
    uint32_t naming = 0;
};

struct alignas(16) CopyController {
    // --- the engine's controller base, in the build's layout ---
    const void* const* table = nullptr;  // +0x00
    uint32_t one = 1;                    // +0x08
    int32_t engaged = 0;                 // +0x0C: INT_MAX while engaged
    void* owner = nullptr;               // +0x10: the move component, set by the engine
    uint64_t keptEntityId = 0;           // +0x18: kept by the owner-changed operation
    uint8_t attached = 0;                // +0x20: set by the engine
    float baseValues[4] = {4.5f, 16, 16, 180};
    uint8_t reserved_[0x48 - 0x34] = {};
    uint8_t driver[440] = {};  // +0x48: the engine's animation driver

    // --- the plug-in's own ---
    SpinLock stateLock;
    SpinLock driverLock;
    uint64_t parkTime = 0;  // ms, when it went on the reuse list
    CopyDriveState state;

    // Follow memory of the move step.
    float previousFollowX = 0, previousFollowY = 0, previousStep = 0;
    bool havePrevious = false;

    // Readability is asked of each object once per owner the engine names (engagement included):
    // the engine holds that entity by a strong handle while it steps it, and each question is a
    // kernel call. The engine's owner-changed operation counts the namings.
    ReadableOwner readable;  // move steps only
    std::atomic<uint32_t> ownerNamings{0};

    std::atomic<uint32_t> stepsSinceWrite{0};
    std::atomic<float> engineStep{1.0f / 60};
    std::atomic<uint32_t> moveSteps{0}, animSteps{0};
    std::atomic<uint32_t> moveThread{0}, animThread{0};
    std::atomic<float> lastStepLength{0}, gap{0};
    std::atomic<bool> driverBound{false};

    // Clip clock of the animation step.
    float clipTime = 0;
    int32_t lastKey = -1;
    float lastLength = 0;
    float savedPhase = -1;
    float idleTime = 0;
    std::atomic<uint32_t> timeResets{0};
    std::atomic<float> clipTimeSent{0};

    // The jitter table's view of the steps (with copydrive_diag_jitter): each move step, and
    // the followed entity's place at the last animation step.
    JitterRing jitter;
    std::atomic<float> probeX{0}, probeY{0};
    std::atomic<double> probeMs{0};

    PushMemory push;
};
static_assert(offsetof(CopyController, owner) == 0x10 && offsetof(CopyController, attached) == 0x20);
static_assert(offsetof(CopyController, driver) == 0x48);

// The engine functions the operations call; set once before the first controller is installed.
struct DriverFunctions {
    bool(ENGINE_CALL* bind)(void* driver, void* source, void* a, void* b) = nullptr;
    void(ENGINE_CALL* unbind)(void* driver, void* a, void* b, void* c) = nullptr;
    bool(ENGINE_CALL* sendBlock)(void* driver, const void* block) = nullptr;
};
DriverFunctions& CopyDriverFunctions();

// The "VantorelCopyDrive" table over the engine's own (slot 0 copied, the empty method in every
// slot it does not fill); built once.
const void* const* BuildCopyDriveTable(const void* const* engineTable, void* emptyMethod);
uint64_t CopyControllerNameHash();

// A zeroed, initialised controller on its table, engaged.
void InitCopyController(CopyController& controller, const void* const* table);

// Writes a new state (game thread); resets the steps since the last write.
void WriteCopyDriveState(CopyController& controller, const CopyDriveState& state);
void DeactivateCopyDrive(CopyController& controller);

// The controller's operations.
void* ENGINE_CALL CopyControllerDelete(CopyController* controller);
void ENGINE_CALL CopyControllerSetStep(CopyController* controller, float dt);
void ENGINE_CALL CopyControllerMoveStep(CopyController* controller, float* translation, float* rotation);
bool ENGINE_CALL CopyControllerAnimStep(CopyController* controller, float dt);
uint64_t* ENGINE_CALL CopyControllerName(CopyController* controller, uint64_t* name);
bool ENGINE_CALL CopyControllerOwnerChanged(CopyController* controller, void* reserved, const void* entityHandle);
void ENGINE_CALL CopyControllerBindDriver(CopyController* controller, void* source, void* a, void* b);
void ENGINE_CALL CopyControllerUnbindDriver(CopyController* controller, void* a, void* b, void* c);

// Unbinds under the driver lock when still bound; true when it was bound.
bool UnbindDriverIfBound(CopyController& controller);
// Whether the object is one of ours (its table the "VantorelCopyDrive" table).
bool IsCopyController(const void* controller);
// How many drivers the engine left bound until it deleted their controller.
uint32_t UnbindsAtDelete();

}  // namespace Vantorel
