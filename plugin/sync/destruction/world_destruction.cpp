/*
 * Carries prop breaks both ways between the engine and the scripts. Going out, the detour compares
 * a component's fractured flag before and after the engine's update and puts a fresh break into a
 * locked ring, from which PollWorldDestruction takes events on the game thread until Report
 * accepts one. Coming in, ApplyWorldDestruction finds the entity and its component and has the
 * engine break it. Both ways mark the seen table, which belongs to the game thread.
 * UpdateWorldDestructionHook has to run first, since polling yields nothing until the hook is
 * attached.
 */
#include "plugin/sync/destruction/world_destruction.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/engine/cname.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/physical_destruction.h"
#include "platform/loader/address_resolver.h"
#include "platform/win/clock.h"
#include "platform/win/modules.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/car_reads.h"
#include "plugin/sync/common/raw_memory.h"

namespace Vantorel {
namespace {

// The supported build's destruction component (platform/engine/physical_destruction.h).
constexpr size_t kNameAt = 0x20;
constexpr size_t kEntityAt = 0x48;
constexpr size_t kFracturedAt = 0x50;
// This offset and the two below count from the entity, not from the component.
constexpr size_t kEntityIdAt = 0x48;
constexpr size_t kComponentsAt = 0xA0;
constexpr size_t kComponentCountAt = 0xAC;

constexpr size_t kQueueSize = 256;
constexpr size_t kSeenLimit = 4096;
// Bounds the work of one poll: a full ring of 256 events that all get dropped takes four polls to
// empty.
constexpr int kPollBatch = 64;
constexpr uint64_t kAppliedHoldMs = 15000;
constexpr uint64_t kSentHoldMs = 60000;
constexpr uint64_t kStatsEveryMs = 30000;
constexpr uint64_t kLowestEntityId = 0xffffff;
constexpr float kReachSquared = 144;  // 12 m
constexpr size_t kNameLimit = 64;

struct DestructionEvent {
    uint64_t entity = 0;
    uint64_t component = 0;
};

// Filled by the physics thread, emptied by the game thread; a full ring loses its oldest event.
class DestructionQueue {
public:
    void Push(DestructionEvent event) {
        std::lock_guard lock(mutex_);
        // With the ring full, read_ + count_ wraps round to read_ itself, so the new event
        // replaces the oldest. With read_ 5 and count_ 256, slot 5 is overwritten and reading goes
        // on at slot 6.
        ring_[(read_ + count_) % kQueueSize] = event;
        if (count_ < kQueueSize) {
            ++count_;
        } else {
            read_ = (read_ + 1) % kQueueSize;
        }
    }
    std::optional<DestructionEvent> Take() {
        std::lock_guard lock(mutex_);
        if (count_ == 0) return std::nullopt;
        DestructionEvent event = ring_[read_];
        read_ = (read_ + 1) % kQueueSize;
        --count_;
        return event;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        read_ = count_ = 0;
    }

private:
    std::mutex mutex_;
    std::array<DestructionEvent, kQueueSize> ring_{};
    size_t read_ = 0;
    size_t count_ = 0;
};

struct SeenKey {
    uint64_t entity;
    uint64_t component;
    bool operator==(const SeenKey&) const = default;
};

struct SeenKeyHash {
    size_t operator()(const SeenKey& key) const { return std::hash<uint64_t>()(key.entity * 31 ^ key.component); }
};

// What is known of one prop. remote has no time limit and ends only when the entry is evicted or
// cleared; applied and sent hold for a limited time, and their timestamps mean nothing while the
// flag is false.
struct SeenEntry {
    bool remote = false;
    bool applied = false;
    bool sent = false;
    uint64_t appliedAt = 0;
    uint64_t sentAt = 0;
    uint64_t touched = 0;

    bool Protected(uint64_t now) const {
        // The holds end on the millisecond: an entry whose only mark is a send at 1000 is
        // protected at 60999 and free at 61000.
        return remote || (applied && now - appliedAt < kAppliedHoldMs) || (sent && now - sentAt < kSentHoldMs);
    }
};

using SeenTable = std::unordered_map<SeenKey, SeenEntry, SeenKeyHash>;

struct Counters {
    std::atomic<uint64_t> calls{0};
    std::atomic<uint64_t> transitions{0};
    uint64_t issued = 0;
    uint64_t applied = 0;
    uint64_t notFound = 0;
    uint64_t echo = 0;
    uint64_t rejected = 0;

    std::array<uint64_t, 7> Values() const {
        // LogStatistics picks these by index, so the order here has to match its format string.
        return {calls.load(), transitions.load(), issued, applied, notFound, echo, rejected};
    }
};

// Shared by two threads. The detour uses only active, displaced, the two atomic counters and the
// queue; the other fields have no synchronisation and belong to the game thread.
struct DestructionState {
    bool tried = false;
    bool hookAttached = false;
    uintptr_t hooked = 0;
    std::atomic<bool> active{false};
    std::atomic<void*> displaced{nullptr};
    Engine::WeakHandle<Engine::IScriptable> game;
    bool statsStarted = false;
    uint64_t statsStart = 0;
    std::array<uint64_t, 7> logged{};
    bool loggedNoLookup = false;
    Counters counters;
    DestructionQueue queue;
    SeenTable seen;
};

DestructionState& State() {
    static DestructionState state;
    return state;
}

uint64_t NowMs() { return Win::GetTickCount64(); }

// --- the detour, on the physics thread ---

template <class T>
T ReadOr(const void* base, size_t at, T fallback) {
    T value = fallback;
    // A failed read gives the fallback, whatever it left in value.
    return ReadAt(base, at, value) ? value : fallback;
}

bool IsFracturedNow(const void* component) { return ReadOr<uint8_t>(component, kFracturedAt, 0) != 0; }

DestructionEvent EventOf(const void* component) {
    DestructionEvent event;
    event.component = ReadOr<uint64_t>(component, kNameAt, 0);
    const void* entity = ReadOr<const void*>(component, kEntityAt, nullptr);
    if (entity) event.entity = ReadOr<uint64_t>(entity, kEntityIdAt, 0);
    return event;
}

void DestructionDetour(Engine::PhysicalDestructionComponent* component, float dt) {
    DestructionState& state = State();
    auto update = reinterpret_cast<Engine::DestructionUpdateFn>(state.displaced.load(std::memory_order_acquire));
    // Switched off, the detour still hands the call on, so the engine goes on breaking props.
    if (!component || !state.active.load(std::memory_order_relaxed)) {
        if (update) update(component, dt);
        state.counters.calls.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Read before the update because only the step from whole to fractured counts; a prop already
    // broken gives no event, however often it is updated.
    bool before = IsFracturedNow(component);
    if (update) update(component, dt);
    state.counters.calls.fetch_add(1, std::memory_order_relaxed);
    if (before || !IsFracturedNow(component)) return;
    state.counters.transitions.fetch_add(1, std::memory_order_relaxed);
    DestructionEvent event = EventOf(component);
    if (event.entity != 0 && event.component != 0) state.queue.Push(event);
}

// --- installing and the frame ---

uint64_t ImageOffset(uintptr_t address) {
    return address - reinterpret_cast<uintptr_t>(Win::GetModuleHandle(nullptr));
}

bool InstallHook(DestructionState& state) {
    uintptr_t address = Loader::ResolveAddress(Engine::kDestructionUpdateAddressId);
    if (address == 0) {
        Log::Warning("[worlddestruction] hook not installed: the address library does not know the function");
        return false;
    }
    // The plain lookup above gives the address for the log; this one gives 0 when the function
    // there is not the expected one.
    if (ResolveCheckedAddress(Engine::kDestructionUpdateAddressId) == 0) {
        Log::Warning("[worlddestruction] hook not installed: the function at image offset 0x%llx does not match this "
                     "game build",
                     static_cast<unsigned long long>(ImageOffset(address)));
        return false;
    }
    void* displaced = nullptr;
    bool attached =
        AttachDetour(reinterpret_cast<void*>(address), reinterpret_cast<void*>(&DestructionDetour), &displaced) &&
        displaced;
    if (attached) {
        // Pairs with the acquire load in the detour, which calls through this pointer.
        state.displaced.store(displaced, std::memory_order_release);
        state.hooked = address;
    }
    Log::Info("[worlddestruction] hook %s at image offset 0x%llx", attached ? "attached" : "FAILED to attach",
              static_cast<unsigned long long>(ImageOffset(address)));
    return attached;
}

void LogStatistics(DestructionState& state) {
    uint64_t now = NowMs();
    if (!state.statsStarted) {
        state.statsStarted = true;
        state.statsStart = now;
    }
    if (!state.hookAttached || now - state.statsStart < kStatsEveryMs) return;
    // The window moves on even when nothing changed: after a quiet check at 30 s, a break at 31 s
    // is logged at 60 s at the earliest.
    state.statsStart = now;
    std::array<uint64_t, 7> values = state.counters.Values();
    if (values == state.logged) return;
    state.logged = values;
    Log::Info("[worlddestruction] calls %llu, transitions %llu, issued %llu, applied %llu, not found %llu, dropped as "
              "echo %llu, rejected %llu",
              static_cast<unsigned long long>(values[0]), static_cast<unsigned long long>(values[1]),
              static_cast<unsigned long long>(values[2]), static_cast<unsigned long long>(values[3]),
              static_cast<unsigned long long>(values[4]), static_cast<unsigned long long>(values[5]),
              static_cast<unsigned long long>(values[6]));
}

// --- the seen table ---

SeenEntry& Touch(DestructionState& state, SeenKey key, uint64_t now) {
    SeenTable& seen = state.seen;
    auto found = seen.find(key);
    // A known key returns here, so refreshing an entry never evicts another.
    if (found != seen.end()) {
        found->second.touched = now;
        return found->second;
    }
    // Room is made in two stages: first every unprotected entry goes at once; if the table is
    // still full, the entry touched longest ago goes, protected or not. An old mark may be
    // forgotten, but the table stays within kSeenLimit.
    if (seen.size() >= kSeenLimit) {
        std::erase_if(seen, [now](const auto& entry) { return !entry.second.Protected(now); });
    }
    while (seen.size() >= kSeenLimit) {
        auto oldest = std::min_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
            return a.second.touched < b.second.touched;
        });
        seen.erase(oldest);
    }
    SeenEntry& entry = seen[key];
    entry.touched = now;
    return entry;
}

bool IsEcho(const DestructionState& state, SeenKey key, uint64_t now) {
    // Looks up without Touch, so a dropped echo neither renews a hold nor makes an entry. The
    // condition below is that of SeenEntry::Protected and has to change with it, or Touch would
    // evict entries that still stop echoes.
    auto found = state.seen.find(key);
    if (found == state.seen.end()) return false;
    const SeenEntry& e = found->second;
    return e.remote || (e.applied && now - e.appliedAt < kAppliedHoldMs) || (e.sent && now - e.sentAt < kSentHoldMs);
}

// --- names, ids, entities ---

bool IsComponentName(std::string_view name) {
    // The characters allowed leave out '|', which separates the fields in ReportText.
    if (name.empty() || name.size() > kNameLimit) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::optional<uint64_t> ParseEntityId(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests for overflow before it happens. In 18446744073709551616 the value is
        // 1844674407370955161 when the last digit 6 comes, and (UINT64_MAX - 6) / 10 is
        // 1844674407370955160, so it is refused; a last digit 5 passes.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (value == 0) return std::nullopt;
    return value;
}

// The live entity of the id through the scripts; none when it is gone, detached or another's.
std::optional<Engine::Handle<Engine::IScriptable>> FindEntity(DestructionState& state, uint64_t id) {
    Engine::EntityID entityId{id};
    Engine::Handle<Engine::IScriptable> entity;
    Engine::ScriptArgument result = Engine::Arg(entity);
    Engine::Handle<Engine::IScriptable> game = state.game.Lock();
    bool called = game && CallScriptMethodWith(game.Get(), "FindWorldEntity", &result, entityId);
    // The fallback is for a system that is gone or a call that could not be made. A call that went
    // through and found nothing is not repeated.
    if (!called) {
        Engine::ScriptGameInstance instance{Engine::CurrentGameInstance()};
        Engine::ScriptArgument arguments[] = {Engine::Arg(instance), Engine::Arg(entityId)};
        called = CallScriptStatic("ScriptGameInstance", "FindEntityByID", &result, arguments);
    }
    if (!called) {
        if (!state.loggedNoLookup) {
            state.loggedNoLookup = true;
            Log::Warning("[worlddestruction] FindEntityByID could not be called, props are neither reported nor broken");
        }
        return std::nullopt;
    }
    if (!entity || EntityAttachState(entity.Get()) != Engine::Entity::kAttached) return std::nullopt;
    if (GetEntityIdOf(entity.Get()).hash != id) return std::nullopt;
    return entity;
}

bool IsDestructionComponent(Engine::IScriptable* object) {
    static std::atomic<Engine::Class*> type{nullptr};
    Engine::Class* wanted = LookUpClassOnce(type, "entPhysicalDestructionComponent");
    return object && wanted && object->GetType() && object->GetType()->IsA(wanted);
}

// The entity's first destruction component of that name.
Engine::IScriptable* DestructionComponentOf(Engine::IScriptable* entity, uint64_t nameHash) {
    auto* components = ReadOr<Engine::IScriptable**>(entity, kComponentsAt, nullptr);
    uint32_t count = ReadOr<uint32_t>(entity, kComponentCountAt, 0);
    // The count comes from raw memory, so the whole array is checked before the loop reads it; a
    // count of 3 needs 24 readable bytes.
    if (!components || !IsReadableMemory(components, sizeof(void*) * count)) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        Engine::IScriptable* component = components[i];
        if (!component || !IsDestructionComponent(component)) continue;
        if (ReadOr<uint64_t>(component, kNameAt, 0) == nameHash) return component;
    }
    return nullptr;
}

std::string ReportText(uint64_t id, const std::string& name, Engine::Vector4 at) {
    return std::to_string(id) + "|" + name + "|" + DestructionNumberText(at.X) + "|" + DestructionNumberText(at.Y) +
           "|" + DestructionNumberText(at.Z);
}

// A local break worth sending, or why not.
std::optional<std::string> Report(DestructionState& state, DestructionEvent event, uint64_t now) {
    Counters& counters = state.counters;
    SeenKey key{event.entity, event.component};
    if (IsEcho(state, key, now)) {
        ++counters.echo;
        return std::nullopt;
    }
    std::string name = Engine::NamePool::Text(Engine::CName(event.component));
    // The text has to hash back to the component's own value, because ApplyWorldDestruction finds
    // the component by hashing the name it is given.
    if (event.entity <= kLowestEntityId || !IsComponentName(name) || Engine::Fnv1a64(name) != event.component) {
        ++counters.rejected;
        return std::nullopt;
    }
    std::optional<Engine::Handle<Engine::IScriptable>> entity = FindEntity(state, event.entity);
    if (!entity) {
        ++counters.notFound;
        return std::nullopt;
    }
    // Read when the event is polled, not when the prop broke.
    Engine::Vector4 at = GetEntityWorldPosition(entity->Get());
    if (!IsFinite3(at)) {
        ++counters.rejected;
        return std::nullopt;
    }
    // Only a break that passed every check is marked; one rejected or not found is judged afresh
    // if the prop breaks again.
    SeenEntry& entry = Touch(state, key, now);
    entry.sent = true;
    entry.sentAt = now;
    ++counters.issued;
    return ReportText(event.entity, name, at);
}

float DistanceSquared(Engine::Vector4 a, float x, float y, float z) {
    float dx = a.X - x, dy = a.Y - y, dz = a.Z - z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

std::string DestructionNumberText(float value) {
    // NaN needs its own test because it compares false with 1e9. The limit keeps the hundredths
    // within 1e11, which long long holds easily.
    if (!std::isfinite(value) || std::fabs(value) > 1e9f) return "0.00";
    long long hundredths = std::llround(static_cast<double>(value) * 100);
    // The sign comes from the rounded number and is printed apart: -0.3 gives -30 hundredths, and
    // -30 / 100 alone would lose the minus, while -0.004 rounds to 0 and gets none.
    unsigned long long size = static_cast<unsigned long long>(hundredths < 0 ? -hundredths : hundredths);
    char text[40];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", hundredths < 0 ? "-" : "", size / 100, size % 100);
    return text;
}

void UpdateWorldDestructionHook() {
    DestructionState& state = State();
    bool on = Options().world_destruction;
    if (on && !state.tried) {
        // Set before the attempt, so a failed install is neither retried nor logged again on later
        // frames.
        state.tried = true;
        state.hookAttached = InstallHook(state);
    }
    // Switching the option off only idles the detour; it stays attached until
    // ResetWorldDestruction.
    state.active.store(on && state.hookAttached, std::memory_order_relaxed);
    LogStatistics(state);
}

void SetWorldDestructionGame(NetworkGameSystem* system) {
    State().game = system ? Engine::WeakHandle<Engine::IScriptable>(Engine::Handle<Engine::IScriptable>(system))
                          : Engine::WeakHandle<Engine::IScriptable>();
}

Engine::String PollWorldDestruction() {
    DestructionState& state = State();
    if (!IsGameThread() || !Options().world_destruction || !state.hookAttached) return {};
    uint64_t now = NowMs();
    // Stops at the first event worth sending, so the scripts have to poll again for the next. An
    // empty text can also mean that 64 events in a row were dropped.
    for (int taken = 0; taken < kPollBatch; ++taken) {
        std::optional<DestructionEvent> event = state.queue.Take();
        if (!event) break;
        std::optional<std::string> text = Report(state, *event, now);
        if (text) return Engine::String(*text);
    }
    return {};
}

// Returns 1 when the break was triggered or the prop is already broken, 0 when the entity is not
// found or the call comes off the game thread, and -1 when the request is refused or the trigger
// call fails.
int32_t ApplyWorldDestruction(const Engine::String& id, const Engine::String& comp, float velocity, float x, float y,
                              float z) {
    if (!IsGameThread()) return 0;
    DestructionState& state = State();
    std::optional<uint64_t> entityId = ParseEntityId(id);
    const std::string& name = comp;
    if (!entityId || !IsComponentName(name)) return -1;
    uint64_t now = NowMs();
    uint64_t nameHash = Engine::Fnv1a64(name);
    // Marked before the option, id range, position and distance are judged: once the server has
    // named a prop, its break here is not reported back even if this call breaks nothing.
    Touch(state, {*entityId, nameHash}, now).remote = true;
    if (!Options().world_destruction || *entityId <= kLowestEntityId) return -1;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return -1;
    std::optional<Engine::Handle<Engine::IScriptable>> entity = FindEntity(state, *entityId);
    if (!entity) {
        ++state.counters.notFound;
        return 0;
    }
    Engine::Vector4 at = GetEntityWorldPosition(entity->Get());
    if (!IsFinite3(at) || DistanceSquared(at, x, y, z) > kReachSquared) return -1;
    Engine::IScriptable* component = DestructionComponentOf(entity->Get(), nameHash);
    if (!component) return -1;
    bool fractured = false;
    Engine::ScriptArgument result = Engine::Arg(fractured);
    CallScriptMethodWith(component, "IsFractured", &result);
    if (fractured) return 1;
    SeenEntry& entry = Touch(state, {*entityId, nameHash}, now);
    entry.applied = true;
    entry.appliedAt = now;
    // std::clamp would let NaN through, so a velocity that is not finite takes the lowest
    // strength; 900 becomes 500 and 0 becomes 0.1.
    float strength = std::isfinite(velocity) ? std::clamp(velocity, 0.1f, 500.0f) : 0.1f;
    if (!CallScriptMethodWith(component, "TriggerDestruction", nullptr, strength)) return -1;
    ++state.counters.applied;
    return 1;
}

// The hook, the game handle and the counters stay as they are, unlike in ResetWorldDestruction.
void ClearWorldDestruction() {
    DestructionState& state = State();
    state.seen.clear();
    state.queue.Clear();
}

size_t WorldDestructionSeenEntries() { return State().seen.size(); }

void ResetWorldDestruction() {
    DestructionState& state = State();
    // Detaching goes first: with displaced already null, a detour still attached would skip the
    // engine's own update.
    if (state.hooked) DetachDetour(reinterpret_cast<void*>(state.hooked));
    state.hooked = 0;
    state.tried = state.hookAttached = state.statsStarted = state.loggedNoLookup = false;
    state.active = false;
    state.displaced = nullptr;
    // The handle goes too, so SetWorldDestructionGame has to be called again before FindEntity can
    // use the system.
    state.game = {};
    state.statsStart = 0;
    state.logged = {};
    state.counters.calls = state.counters.transitions = 0;
    state.counters.issued = state.counters.applied = state.counters.notFound = state.counters.echo =
        state.counters.rejected = 0;
    ClearWorldDestruction();
}

}  // namespace Vantorel
