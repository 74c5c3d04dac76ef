#pragma once
// Held engine references: game objects that must be found again across frames (a remote copy's
// puppet, its AI agent, a door) without being kept alive. Each is held as a weak reference in a
// slot of a table with a free list; its id carries the slot's generation in the upper 32 bits
// and the slot index in the lower 32, so that a stale id never reaches a reused slot. 0 is no
// reference. Any thread may call; the engine's weak release runs outside the table's lock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/engine/handle.h"

namespace Vantorel {

class HeldReferences {
public:
    // `release`: the engine's weak-release routine; null finds it by its address id at first use.
    explicit HeldReferences(Engine::ReleaseWeakReferenceFn release = nullptr);

    // Holds a weak reference to the object; 0 for an empty handle.
    uint64_t Hold(const Engine::Handle<Engine::IScriptable>& object);
    // A strong handle while the object lives; empty for a dead object or an id that holds nothing.
    Engine::Handle<Engine::IScriptable> Lock(uint64_t id);
    // True unless the id holds a reference to a living object.
    bool Expired(uint64_t id);
    // Releases the reference; other ids are ignored.
    void Drop(uint64_t id);
    // Releases every reference. Slots, free list and generations stay, so no earlier id comes
    // back to life.
    void Clear();

    size_t LiveCount();

private:
    struct Slot {
        Engine::IScriptable* object = nullptr;
        Engine::RefCount* refCount = nullptr;
        int32_t generation = 0;
        bool inUse = false;
    };

    // The slot the id names while it is in use with the id's generation; null otherwise. Call
    // under the lock.
    Slot* Find(uint64_t id);
    void Release(Engine::WeakReference reference);

    std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;  // a stack: the last freed index is reused first
    int32_t generation_ = 1;
    int32_t live_ = 0;
    std::atomic<Engine::ReleaseWeakReferenceFn> release_;
};

// The plug-in's one table, made on first use and kept for the process. Each call but Expired
// warns through CheckGameThread when it comes from another thread, and is carried out anyway.
namespace EntityRefs {

uint64_t Hold(const Engine::Handle<Engine::IScriptable>& object);
Engine::Handle<Engine::IScriptable> Lock(uint64_t id);
bool Expired(uint64_t id);
void Drop(uint64_t id);
void Clear();

}  // namespace EntityRefs
}  // namespace Vantorel
