/*
 * Puts the move component of a copy under a CopyController and takes it away again, keyed by
 * network id. Engaging resolves the engine functions once, takes a parked or new controller, hands
 * it to the engine and records it in a map if the component really holds it. State writes, stats
 * and clip lengths go through that map. Releasing and sweeping erase the entry, unbind the driver
 * and park the controller for reuse. Everything shared sits in one CopyDrives object under a
 * recursive mutex, because the public functions call one another while holding it.
 */
#include "plugin/sync/copydrive/engine.h"

#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/loader/address_resolver.h"
#include "platform/win/clock.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/core/session/entity_refs.h"
#include "plugin/sync/common/engine_layout.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

using namespace Layout;

constexpr uint64_t kAnimationControllerSize = 64;
constexpr uint64_t kParkQuarantineMs = 5000;
// The whole table, 19 pointers or 152 bytes on a 64-bit build, must be readable before a slot is
// looked at, although the check itself reads no further than slot 13.
constexpr int kEngineTableSlots = 19;

using SetControllerFn = bool(ENGINE_CALL*)(void* component, void* controller);
using ClipLengthFn = float(ENGINE_CALL*)(void* animationController, uint64_t clip);

// Text and id travel together into the resolver, so the text given here is what a log reader sees
// when a function is refused.
struct EngineRole {
    const char* text;
    uint32_t id;
};
constexpr EngineRole kSetController{"set controller", 0xEF841AF1};
constexpr EngineRole kRemoveController{"remove controller", 0xEC3F1AE5};
constexpr EngineRole kBindDriver{"bind driver", 0x9C7115AA};
constexpr EngineRole kUnbindDriver{"unbind driver", 0x8E3710DA};
constexpr EngineRole kSendBlock{"send block", 0x7F2014F5};
constexpr EngineRole kEmptyMethod{"empty method", 0x94AD3DAA};
// Kept out of the roles because it is optional: if it does not resolve, the drive still becomes
// ready and CopyClipLength answers 0.
constexpr uint32_t kClipLengthId = 0xDF891A9E;

// The controller is non-null for as long as the entry exists. The reference comes from
// EntityRefs::Hold and is dropped exactly once, by ReleaseEntry or by the sweep.
struct Engaged {
    CopyController* controller;
    uint64_t entityRef;
};

struct CopyDrives {
    std::recursive_mutex mutex;
    // Set before the attempt, so a failed resolve is not tried again in this process.
    bool resolved = false;
    bool ready = false;
    SetControllerFn setController = nullptr;
    SetControllerFn removeController = nullptr;
    ClipLengthFn clipLength = nullptr;
    const void* const* table = nullptr;
    std::unordered_map<uint64_t, Engaged> engaged;
    // Parking appends and taking removes from the front, so the front has waited longest and is
    // the one entry TakeController has to test.
    std::vector<CopyController*> reuse;  // in parking order
    uint32_t leftBound = 0;
};

CopyDrives& Drives() {
    static auto* drives = new CopyDrives();  // engine threads may step controllers at exit
    return *drives;
}

std::atomic<Engine::Class*> moveComponentClass{nullptr};
std::atomic<Engine::Class*> animationControllerClass{nullptr};

// Slot 0 set and slots 2, 6, 7 and 13 the empty method.
const void* const* RecogniseEngineTable(uintptr_t emptyMethod) {
    const auto* table = reinterpret_cast<const void* const*>(GameModuleBase() + EngineBuild().controllerTable);
    if (GameModuleBase() == 0 || !IsReadableMemory(table, kEngineTableSlots * sizeof(void*))) return nullptr;
    auto empty = reinterpret_cast<const void*>(emptyMethod);
    if (!table[0] || table[2] != empty || table[6] != empty || table[7] != empty || table[13] != empty) return nullptr;
    return table;
}

// All six functions and the engine table must be found before any pointer is stored, so a failure
// leaves the drive without half a set.
bool ResolveCopyDriveEngine(CopyDrives& drives) {
    uintptr_t found[6] = {};
    // The order fixes what found[0] to found[5] mean below; a new role must be added in both
    // places.
    const EngineRole* roles[] = {&kSetController, &kRemoveController, &kBindDriver, &kUnbindDriver, &kSendBlock, &kEmptyMethod};
    for (int i = 0; i < 6; ++i) {
        found[i] = ResolveCopyDriveFunction(roles[i]->text, roles[i]->id);
        if (found[i] == 0) return false;
    }
    const void* const* engineTable = RecogniseEngineTable(found[5]);
    if (!engineTable) {
        Log::Warning("[copydrive] engine controller table not recognised, the direct scheme stays off");
        return false;
    }
    drives.setController = reinterpret_cast<SetControllerFn>(found[0]);
    drives.removeController = reinterpret_cast<SetControllerFn>(found[1]);
    DriverFunctions& driver = CopyDriverFunctions();
    driver.bind = reinterpret_cast<decltype(driver.bind)>(found[2]);
    driver.unbind = reinterpret_cast<decltype(driver.unbind)>(found[3]);
    driver.sendBlock = reinterpret_cast<decltype(driver.sendBlock)>(found[4]);
    drives.table = BuildCopyDriveTable(engineTable, reinterpret_cast<void*>(found[5]));
    uintptr_t clip = Loader::ResolveAddress(kClipLengthId);
    // The resolved address must also equal the offset kept for this build; on a difference
    // clipLength stays null.
    if (clip != 0 && clip == GameModuleBase() + EngineBuild().clipLength) {
        drives.clipLength = reinterpret_cast<ClipLengthFn>(clip);
    }
    return true;
}

void* MoveComponentOf(const void* entity) {
    void* component = FindComponentByType(entity, "moveComponent", moveComponentClass);
    return IsEngineObject(component, kMoveComponentSize) ? component : nullptr;
}

// This field decides who controls the component. Engaging and releasing read it again after the
// engine call instead of relying on the returned bool.
void* CurrentController(void* component) { return FieldAt<void*>(component, kMoveComponentController); }

bool HeldByEngine(const CopyController& controller) { return controller.owner && controller.attached; }

// Only a controller the engine no longer references goes on the reuse list.
void Park(CopyDrives& drives, CopyController* controller) {
    // A controller that is still attached, owned or bound stays off the list and is not handed out
    // again, so Unbind has to run before Park.
    if (controller->attached || controller->owner || controller->driverBound.load()) return;
    controller->parkTime = Win::GetTickCount64();
    drives.reuse.push_back(controller);
}

// Does nothing when the driver was already unbound. Otherwise it logs the first 20 cases and then
// every 500th: 20 is logged, 21 to 499 are silent, 500 and 1000 are logged again.
void Unbind(CopyDrives& drives, uint64_t netId, CopyController& controller, const char* reason) {
    if (!UnbindDriverIfBound(controller)) return;
    uint32_t count = ++drives.leftBound;
    if (count > 20 && count % 500 != 0) return;
    Log::Warning("[copydrive] %llu: the engine left the driver bound (%s), released here, %u so far, %u at delete",
                 static_cast<unsigned long long>(netId), reason, count, UnbindsAtDelete());
}

CopyController* TakeController(CopyDrives& drives) {
    uint64_t now = Win::GetTickCount64();
    // The comparison is strict: a controller parked at tick 10000 can be taken from tick 15001 on.
    // If the front is too young, so are those behind it, and a new one is allocated.
    if (!drives.reuse.empty() && now > drives.reuse.front()->parkTime + kParkQuarantineMs) {
        CopyController* reused = drives.reuse.front();
        drives.reuse.erase(drives.reuse.begin());
        return reused;
    }
    // Failure gives null instead of an exception, and EngageCopyDrive turns that into
    // kEngineUnavailable.
    void* memory = ::operator new(sizeof(CopyController), std::align_val_t{alignof(CopyController)}, std::nothrow);
    return memory ? new (memory) CopyController() : nullptr;
}

// Expects an entry that has already left the map. Depending on what the entity and its component
// still hold, the controller is parked or left with the engine.
void ReleaseEntry(CopyDrives& drives, uint64_t netId, const Engaged& entry) {
    CopyController& controller = *entry.controller;
    DeactivateCopyDrive(controller);
    // Locked before the reference is dropped, so the handle keeps the entity for the calls below.
    Handle entity = EntityRefs::Lock(entry.entityRef);
    EntityRefs::Drop(entry.entityRef);
    void* component = entity ? MoveComponentOf(entity.Get()) : nullptr;
    if (!component) {
        Unbind(drives, netId, controller, entity ? "no mover" : "entity gone");
        Park(drives, &controller);
        return;
    }
    // Removal is tried only if the component still points at this controller, and it counts as
    // done only when the call succeeds and the field has changed.
    if (CurrentController(component) == &controller &&
        !(drives.removeController(component, &controller) && CurrentController(component) != &controller)) {
        Log::Warning("[copydrive] %llu: the engine kept our controller, it stays allocated",
                     static_cast<unsigned long long>(netId));
        // Not parked, because the engine still points at it: reuse would put one controller under
        // two components.
        return;
    }
    Unbind(drives, netId, controller, "removed");
    Park(drives, &controller);
}

}  // namespace

const char* EngageResultText(uint8_t result) {
    switch (result) {
        case kEngaged: return "engaged";
        case kEngineUnavailable: return "engine functions unavailable";
        case kEntityNotAttached: return "entity not attached";
        case kNoMoveComponent: return "no moveComponent";
        case kMoveComponentInactive: return "moveComponent not active";
        case kEngineKeptAnother: return "engine kept another controller";
        default: return "?";
    }
}

bool CopyDriveEngineReady() {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    if (drives.resolved) return drives.ready;
    drives.resolved = true;
    drives.ready = ResolveCopyDriveEngine(drives);
    Log::Info("[copydrive] engine functions %s", drives.ready ? "resolved" : "NOT available");
    return drives.ready;
}

uint8_t EngageCopyDrive(uint64_t netId, const Handle& entity) {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    if (!CopyDriveEngineReady()) return kEngineUnavailable;
    if (!entity || !IsAttachedWithTransform(entity.Get())) return kEntityNotAttached;
    auto found = drives.engaged.find(netId);
    if (found != drives.engaged.end()) {
        // An entry whose controller the engine has dropped is released first, so the copy starts
        // over with a controller from TakeController.
        if (HeldByEngine(*found->second.controller)) return kEngaged;
        ReleaseCopyDrive(netId);
    }
    void* component = MoveComponentOf(entity.Get());
    // The component must name this entity as its owner; one that belongs to another is treated as
    // missing.
    if (!component || FieldAt<const void*>(component, kMoveComponentOwner) != entity.Get()) return kNoMoveComponent;
    if (!(FieldAt<uint32_t>(component, kMoveComponentFlags) & kMoveComponentActive)) return kMoveComponentInactive;
    CopyController* controller = TakeController(drives);
    if (!controller) return kEngineUnavailable;
    // Done for new and reused controllers alike, and before setController, since the engine may
    // call through the table as soon as it has the pointer.
    InitCopyController(*controller, drives.table);
    drives.setController(component, controller);
    if (CurrentController(component) == controller) {
        drives.engaged[netId] = {controller, EntityRefs::Hold(entity)};
        return kEngaged;
    }
    // Whatever the call answered, a controller the engine did not take goes back for reuse.
    Park(drives, controller);
    return kEngineKeptAnother;
}

// Stricter than a map lookup: after the engine drops a controller the entry remains, so
// ReadCopyDriveStats still succeeds while this answers false.
bool IsCopyDriveEngaged(uint64_t netId) {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    auto found = drives.engaged.find(netId);
    return found != drives.engaged.end() && HeldByEngine(*found->second.controller);
}

bool ReadCopyDriveStats(uint64_t netId, CopyDriveStats& stats) {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    auto found = drives.engaged.find(netId);
    if (found == drives.engaged.end()) return false;
    const CopyController& c = *found->second.controller;
    // The values are read one by one without ordering, so they may come from neighbouring steps;
    // they suit diagnostics, not decisions that need a consistent set.
    constexpr auto relaxed = std::memory_order_relaxed;
    stats = {c.moveSteps.load(relaxed),      c.animSteps.load(relaxed), c.moveThread.load(relaxed),
             c.animThread.load(relaxed),     c.lastStepLength.load(relaxed), c.gap.load(relaxed),
             c.driverBound.load(relaxed)};
    return true;
}

std::unique_lock<std::recursive_mutex> LockCopyDrives() { return std::unique_lock(Drives().mutex); }

// Once the lock is given up, the controller may be released and later serve another copy, so the
// pointer must not be kept.
CopyController* FindCopyController(uint64_t netId) {
    auto found = Drives().engaged.find(netId);
    return found == Drives().engaged.end() ? nullptr : found->second.controller;
}

bool WriteCopyDrive(uint64_t netId, const CopyDriveState& state) {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    auto found = drives.engaged.find(netId);
    if (found == drives.engaged.end()) return false;
    WriteCopyDriveState(*found->second.controller, state);
    return true;
}

float CopyClipLength(uint64_t netId, const char* clip) {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    auto found = drives.engaged.find(netId);
    if (found == drives.engaged.end() || !drives.clipLength) return 0;
    Handle entity = EntityRefs::Lock(found->second.entityRef);
    if (!entity || !IsAttachedWithTransform(entity.Get())) return 0;
    void* animation = FindComponentByType(entity.Get(), "entAnimationControllerComponent", animationControllerClass);
    if (!IsEngineObject(animation, kAnimationControllerSize + 1)) return 0;
    float seconds = drives.clipLength(animation, Engine::CName(clip).hash);
    // Both bounds are exclusive, and NaN fails the comparisons, so an implausible answer becomes
    // 0, the same as unknown.
    return seconds > 0.05f && seconds < 60 ? seconds : 0;
}

void ReleaseCopyDrive(uint64_t netId) {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    auto found = drives.engaged.find(netId);
    if (found == drives.engaged.end()) return;
    // Copied because the erase invalidates the iterator, and erased first because ReleaseEntry
    // works on an entry outside the map.
    Engaged entry = found->second;
    drives.engaged.erase(found);
    ReleaseEntry(drives, netId, entry);
}

void ReleaseAllCopyDrives() {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    // The ids are collected first, since each release erases from the map that the loop would be
    // walking.
    std::vector<uint64_t> ids;
    for (const auto& [netId, entry] : drives.engaged) ids.push_back(netId);
    for (uint64_t netId : ids) ReleaseCopyDrive(netId);
}

// With the entity gone there is no component to take the controller from, so the driver is unbound
// here directly. Unlike ReleaseCopyDrive, this also gives up the agent slots of the copy.
void SweepExpiredCopyDrives() {
    CopyDrives& drives = Drives();
    std::lock_guard lock(drives.mutex);
    for (auto entry = drives.engaged.begin(); entry != drives.engaged.end();) {
        if (!EntityRefs::Expired(entry->second.entityRef)) {
            ++entry;
            continue;
        }
        ReleaseAgentSlots(entry->first);
        EntityRefs::Drop(entry->second.entityRef);
        Unbind(drives, entry->first, *entry->second.controller, "swept");
        Park(drives, entry->second.controller);
        // Comes last because the lines above still read the entry; erase returns the next
        // iterator, so the loop does not advance it again.
        entry = drives.engaged.erase(entry);
    }
}

}  // namespace Vantorel
