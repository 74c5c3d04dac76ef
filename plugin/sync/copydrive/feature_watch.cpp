// The "apply feature" detour and what it feeds: the watch that counts the features applied to
// one animation controller (the local double's while it traverses), and the feature records of
// the diagnostics target (the local player) for the locomotion diagnostics. It runs on whatever
// engine thread applies a feature and returns to the engine after two pointer comparisons when
// neither controller is the one applied to.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/name_pool.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/locomotion_diagnostics.h"

namespace Vantorel {
namespace {

using ApplyFeatureFn = bool(ENGINE_CALL*)(void* animationController, uint64_t name, const void* featureHandle);

constexpr uint32_t kApplyFeatureId = 0x12DD2361;
constexpr size_t kWatchNames = 64;
constexpr size_t kPendingLimit = 20000;
constexpr size_t kPendingReserve = 256;  // a record is 360 bytes: the vector grows only while the diagnostics run
// The type's own values start at byte 64. Record copies from there, and Watch reads its numbers
// from there.
constexpr uint64_t kFeatureHeader = 64;
constexpr uint64_t kReferencedObject = 56;
constexpr size_t kValuesSize = 84;  // a type this long has the three numbers and the time
constexpr double kChangedRecordMs = 50, kSameRecordMs = 1000;

struct WatchEntry {
    uint64_t name = 0;
    std::string nameText, typeText;
    uint32_t count = 0, changed = 0;
    int32_t first[3] = {}, last[3] = {};
    float time = 0;
};

struct LastFeature {
    double ms = 0;
    int32_t bodyLength = 0, secondLength = 0;
    uint8_t body[FeatureRecord::kBodyBytes] = {};
    uint8_t second[FeatureRecord::kSecondBytes] = {};
};

// State shared between the game thread and the engine threads that run the detour. The watch and
// the records have a mutex each, so reading one does not hold up the other; featureMutex covers
// both pending and last. The atomics are read on every applied feature without a lock.
struct FeatureHooks {
    std::atomic<ApplyFeatureFn> original{nullptr};
    bool attached = false;  // game thread
    // The detour only compares this address and reads nothing through it. Null means no controller
    // is watched.
    std::atomic<const void*> watched{nullptr};
    std::mutex watchMutex;
    std::vector<WatchEntry> watch;
    std::mutex featureMutex;
    std::vector<FeatureRecord> pending;
    std::unordered_map<uint64_t, LastFeature> last;  // by feature name
    std::atomic<Engine::Class*> animationControllerClass{nullptr};
};

FeatureHooks& Hooks() {
    static auto* hooks = new FeatureHooks();  // engine threads may apply features while the process ends
    return *hooks;
}

struct Values {
    int32_t n[3] = {};
    float time = 0;
};

// The three integers fill bytes 64 to 75 and the time bytes 80 to 83, so 84 is the smallest size
// that holds both. A shorter type yields zeros, which the watch then counts as unchanged.
Values ReadValues(const uint8_t* feature, const Engine::Class& type) {
    Values v;
    if (type.Size() < kValuesSize) return v;
    std::memcpy(v.n, feature + kFeatureHeader, sizeof v.n);
    std::memcpy(&v.time, feature + 80, sizeof v.time);
    return v;
}

// Keeps one entry per feature name: first stays as it was when the entry was made, last follows
// each application. changed compares with the application just before, so first numbers of 1, 1,
// 2, 1 give count 4 and changed 2.
void Watch(FeatureHooks& hooks, uint64_t name, const uint8_t* feature, const Engine::Class& type) {
    Values v = ReadValues(feature, type);
    std::lock_guard lock(hooks.watchMutex);
    auto entry = std::find_if(hooks.watch.begin(), hooks.watch.end(), [name](const WatchEntry& e) { return e.name == name; });
    if (entry == hooks.watch.end()) {
        // A full table ignores new names but goes on counting the 64 it has.
        if (hooks.watch.size() >= kWatchNames) return;
        WatchEntry fresh;
        fresh.name = name;
        fresh.nameText = Engine::NamePool::Text(Engine::CName{name});
        fresh.typeText = type.Name();
        std::copy(v.n, v.n + 3, fresh.first);
        std::copy(v.n, v.n + 3, fresh.last);
        hooks.watch.push_back(std::move(fresh));
        // push_back invalidates the end iterator found above, so entry is taken again before the
        // shared counting below.
        entry = hooks.watch.end() - 1;
    } else if (entry->last[0] != v.n[0] || entry->last[1] != v.n[1] || entry->last[2] != v.n[2]) {
        ++entry->changed;
    }
    ++entry->count;
    std::copy(v.n, v.n + 3, entry->last);
    entry->time = v.time;
}

// A feature's record is kept when its content changed and 50 ms passed, or after a second.
void Record(FeatureHooks& hooks, uint64_t name, const uint8_t* feature, const Engine::Class& type) {
    FeatureRecord r;
    r.ms = PerfMilliseconds();
    r.name = name;
    r.type = &type;
    // At least one byte must follow the header, and types above 4096 bytes are left without a
    // body. A type of 84 bytes gives a body of 20, unless kBodyBytes is smaller.
    if (type.Size() >= 65 && type.Size() <= 4096) {
        r.bodyLength = static_cast<int32_t>(std::min<size_t>(FeatureRecord::kBodyBytes, type.Size() - kFeatureHeader));
        std::memcpy(r.body, feature + kFeatureHeader, static_cast<size_t>(r.bodyLength));
    }
    const void* referenced = FieldAt<const void*>(feature, kReferencedObject);
    // The length of the referenced object is not known here, so a fixed number of bytes is probed
    // and copied. If they can't all be read, secondLength is not set.
    if (referenced && IsReadableMemory(referenced, FeatureRecord::kSecondBytes)) {
        r.secondLength = FeatureRecord::kSecondBytes;
        std::memcpy(r.second, referenced, FeatureRecord::kSecondBytes);
    }
    // Taken only after the copying, so other threads wait just for the comparison and the append.
    std::lock_guard lock(hooks.featureMutex);
    auto [last, fresh] = hooks.last.try_emplace(name);
    LastFeature& l = last->second;
    bool same = l.bodyLength == r.bodyLength && l.secondLength == r.secondLength &&
                std::memcmp(l.body, r.body, sizeof r.body) == 0 && std::memcmp(l.second, r.second, sizeof r.second) == 0;
    double since = r.ms - l.ms;
    // Measured from the last kept record, not the last application. A change 30 ms after it is
    // passed over without touching l, so the same content at 60 ms still differs and is kept.
    // Unchanged content waits the full 1000 ms. A name seen for the first time is kept at once.
    if (!fresh && !(since >= kSameRecordMs || (!same && since >= kChangedRecordMs))) return;
    l.ms = r.ms;
    l.bodyLength = r.bodyLength;
    l.secondLength = r.secondLength;
    std::memcpy(l.body, r.body, sizeof r.body);
    std::memcpy(l.second, r.second, sizeof r.second);
    // With 20000 records waiting, further ones are dropped until TakeFeatureRecords empties the
    // list.
    if (hooks.pending.size() < kPendingLimit) hooks.pending.push_back(r);
}

// Only observes: each path ends in one call of the original with the arguments untouched, and its
// result is returned. The feature is read before that call.
bool ENGINE_CALL ApplyFeatureDetour(void* controller, uint64_t name, const void* featureHandle) {
    FeatureHooks& hooks = Hooks();
    ApplyFeatureFn original = hooks.original.load();
    LocoDiagTarget& target = LocoDiagnostics();
    // Relaxed order is enough because the pointer is only compared and no other data depends on
    // it.
    bool watched = controller && controller == hooks.watched.load(std::memory_order_relaxed);
    bool recorded = controller && target.active.load(std::memory_order_relaxed) &&
                    controller == target.animationController.load(std::memory_order_relaxed);
    if (!watched && !recorded) return original(controller, name, featureHandle);
    // The first word of the handle is the pointer to the feature object. An unreadable handle
    // leaves it null.
    const auto* feature = IsReadableMemory(featureHandle, sizeof(void*)) ? FieldAt<const uint8_t*>(featureHandle, 0) : nullptr;
    if (IsEngineObject(feature, kFeatureHeader)) {
        auto* object = const_cast<Engine::IScriptable*>(reinterpret_cast<const Engine::IScriptable*>(feature));
        const Engine::Class* type = object->GetType();
        // The header check above covers 64 bytes only. The real size is known once the type is, so
        // the whole object is probed here before Watch and Record copy from it.
        if (type && IsReadableMemory(feature, std::max<size_t>(type->Size(), kFeatureHeader))) {
            if (watched) Watch(hooks, name, feature, *type);
            if (recorded) Record(hooks, name, feature, *type);
        }
    }
    return original(controller, name, featureHandle);
}

}  // namespace

// Can be called again: after success it returns at once, and after a failure attached is still
// false, so the next call tries afresh. The probe hook has to attach first.
bool AttachLocomotionDiagHooks() {
    FeatureHooks& hooks = Hooks();
    if (hooks.attached) return true;
    if (!AttachLocomotionProbeHook()) return false;
    uintptr_t apply = ResolveCopyDriveFunction("apply feature", kApplyFeatureId);
    if (!apply) return false;
    void* original = nullptr;
    // Both vectors are reserved before AttachDetour, since no lock is held here and the detour
    // appends to them from engine threads.
    hooks.watch.reserve(kWatchNames);
    hooks.pending.reserve(kPendingReserve);
    bool hooked = AttachDetour(reinterpret_cast<void*>(apply), reinterpret_cast<void*>(&ApplyFeatureDetour), &original);
    if (hooked && original) hooks.original = reinterpret_cast<ApplyFeatureFn>(original);
    hooks.attached = hooked && original;
    Log::Info("[locomotion] diagnostic hooks %s", hooks.attached ? "attached" : "FAILED");
    return hooks.attached;
}

bool LocomotionDiagHooksAttached() { return Hooks().attached; }

// Starts a new watch, or ends the current one when the entity is empty, not attached or has no
// such component. The new address is stored before the table is cleared, so that later
// applications to the old controller do not refill it. The result tells whether a controller is
// now watched.
bool WatchFeaturesOf(const Engine::Handle<Engine::IScriptable>& entity) {
    FeatureHooks& hooks = Hooks();
    void* controller = nullptr;
    if (hooks.attached && entity && IsAttachedWithTransform(entity.Get())) {
        controller = FindComponentByType(entity.Get(), "entAnimationControllerComponent", hooks.animationControllerClass);
    }
    hooks.watched.store(controller);
    std::lock_guard lock(hooks.watchMutex);
    hooks.watch.clear();
    return controller != nullptr;
}

// Reading also resets the counts, so each summary covers the time since the previous one or since
// WatchFeaturesOf. The watched controller stays the same.
std::string SummariseWatchedFeatures() {
    FeatureHooks& hooks = Hooks();
    std::lock_guard lock(hooks.watchMutex);
    if (hooks.watch.empty()) return "nothing";
    std::string text;
    for (const WatchEntry& e : hooks.watch) {
        char line[400];
        std::snprintf(line, sizeof line,
                      "%s%.40s (%.48s) x%u, first three numbers %d %d %d -> %d %d %d, changed %u times, time %.2f",
                      text.empty() ? "" : "; ", e.nameText.c_str(), e.typeText.c_str(), e.count, e.first[0], e.first[1],
                      e.first[2], e.last[0], e.last[1], e.last[2], e.changed, static_cast<double>(e.time));
        text += line;
    }
    hooks.watch.clear();
    return text;
}

// Swapping hands over the records without copying them under the lock. The last contents per name
// stay, so the 50 ms and 1000 ms spacing carries on across calls.
std::vector<FeatureRecord> TakeFeatureRecords() {
    FeatureHooks& hooks = Hooks();
    std::vector<FeatureRecord> records;
    std::lock_guard lock(hooks.featureMutex);
    records.swap(hooks.pending);
    hooks.pending.reserve(kPendingReserve);
    return records;
}

}  // namespace Vantorel
