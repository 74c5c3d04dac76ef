/*
 * Keeps weak references to game objects in numbered slots and hands out ids for them. Hold fills a
 * slot, Lock turns an id back into a strong handle, and Drop and Clear empty slots again; the
 * calls that take an id check it through Find. Slots, free list and counters are shared under one
 * mutex, which is given up before the engine's release routine is called. The free functions at
 * the end forward to a single table for the process.
 */
#include "plugin/core/session/entity_refs.h"

#include "platform/loader/address_resolver.h"
#include "plugin/core/base/game_thread.h"

namespace Vantorel {
namespace {

uint32_t IndexOf(uint64_t id) { return static_cast<uint32_t>(id); }
int32_t GenerationOf(uint64_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id >> 32)); }

// Generation 2 and index 5 give 0x0000000200000005.
uint64_t MakeId(int32_t generation, uint32_t index) {
    return uint64_t{static_cast<uint32_t>(generation)} << 32 | index;
}

// The next generation; it wraps past the largest value and never becomes 0.
int32_t NextGeneration(int32_t generation) {
    // The step is done unsigned, since a signed overflow is undefined. 2147483647 is followed by
    // -2147483648, and -1 would be followed by 0, which is skipped in favour of 1.
    auto next = static_cast<int32_t>(static_cast<uint32_t>(generation) + 1u);
    return next == 0 ? 1 : next;
}

Engine::ReleaseWeakReferenceFn ResolveRelease() {
    return reinterpret_cast<Engine::ReleaseWeakReferenceFn>(
        Loader::ResolveAddress(Engine::kReleaseWeakReferenceAddressId));
}

}  // namespace

HeldReferences::HeldReferences(Engine::ReleaseWeakReferenceFn release) : release_(release) {}

HeldReferences::Slot* HeldReferences::Find(uint64_t id) {
    int32_t generation = GenerationOf(id);
    uint32_t index = IndexOf(id);
    // An empty slot also has generation 0, and index 0 is a valid slot, so the zero id has to be
    // turned away here. The slot pointer returned below holds only under the lock, because Hold
    // may grow the vector and move its slots.
    if (generation == 0 || index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    if (!slot.inUse || slot.generation != generation) return nullptr;
    return &slot;
}

uint64_t HeldReferences::Hold(const Engine::Handle<Engine::IScriptable>& object) {
    if (!object || !object.refCount) return 0;
    std::lock_guard lock(mutex_);
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // The caller's strong handle keeps the counter block alive while the count goes up. Holding
    // one object twice gives two slots, two ids and two weak counts, each dropped on its own.
    object.refCount->weak.fetch_add(1);
    generation_ = NextGeneration(generation_);
    slots_[index] = {object.instance, object.refCount, generation_, true};
    ++live_;
    return MakeId(generation_, index);
}

Engine::Handle<Engine::IScriptable> HeldReferences::Lock(uint64_t id) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(id);
    // Only a count above 0 may grow: an object whose last strong reference went is dying.
    if (!slot || !slot->refCount || !Engine::TryAddStrong(slot->refCount)) return {};
    // Adopt takes over the strong count that TryAddStrong just added, so it must not add another.
    return Engine::Handle<Engine::IScriptable>::Adopt(slot->object, slot->refCount);
}

// The answer may be out of date at once, as the last strong reference can go right after the
// check. Code that wants to use the object has to call Lock and test the handle.
bool HeldReferences::Expired(uint64_t id) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(id);
    return !slot || !slot->refCount || slot->refCount->strong.load() <= 0;
}

void HeldReferences::Drop(uint64_t id) {
    Engine::WeakReference taken{};
    {
        std::lock_guard lock(mutex_);
        Slot* slot = Find(id);
        if (!slot) return;
        // Copied out before the slot is emptied. A second Drop of the same id then finds nothing,
        // so the weak count goes down only once.
        taken = {slot->object, slot->refCount};
        *slot = Slot{};
        free_.push_back(IndexOf(id));
        --live_;
    }
    Release(taken);
}

void HeldReferences::Clear() {
    std::vector<Engine::WeakReference> taken;
    {
        std::lock_guard lock(mutex_);
        for (uint32_t index = 0; index < slots_.size(); ++index) {
            Slot& slot = slots_[index];
            if (!slot.inUse) continue;
            taken.push_back({slot.object, slot.refCount});
            slot = Slot{};
            free_.push_back(index);  // ascending, so the highest index is reused first
        }
        live_ = 0;
    }
    for (Engine::WeakReference& reference : taken) Release(reference);
}

size_t HeldReferences::LiveCount() {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(live_);
}

void HeldReferences::Release(Engine::WeakReference reference) {
    if (!reference.refCount) return;
    Engine::ReleaseWeakReferenceFn release = release_.load();
    if (!release) {
        release = ResolveRelease();  // a second thread resolving at the same time finds the same
        release_.store(release);
    }
    // Without the engine's routine the reference stays: one counter block is left, nothing breaks.
    if (release) release(&reference);
}

namespace EntityRefs {
namespace {

HeldReferences& Table() {
    static HeldReferences* table = new HeldReferences();  // never destroyed: ids stay unique
    return *table;
}

}  // namespace

uint64_t Hold(const Engine::Handle<Engine::IScriptable>& object) {
    CheckGameThread("EntityRefs::Hold");
    return Table().Hold(object);
}

Engine::Handle<Engine::IScriptable> Lock(uint64_t id) {
    CheckGameThread("EntityRefs::Lock");
    return Table().Lock(id);
}

bool Expired(uint64_t id) { return Table().Expired(id); }

void Drop(uint64_t id) {
    CheckGameThread("EntityRefs::Drop");
    Table().Drop(id);
}

void Clear() {
    CheckGameThread("EntityRefs::Clear");
    Table().Clear();
}

}  // namespace EntityRefs
}  // namespace Vantorel
