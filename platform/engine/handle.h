#pragma once
// Strong and weak references to engine objects. A counter block holds the strong count and the
// weak count (the weak count includes one for all strong references together). The object dies
// when the last strong reference goes; the block when the last weak one does. A weak reference
// yields a strong one only while the object lives.
//
// The counting itself is the engine's (the functions below, in the engine library), so that
// every module of the process agrees on it.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/engine/memory.h"
#include "platform/engine/scriptable.h"

namespace Engine {

struct RefCount {
    std::atomic<int32_t> strong;
    std::atomic<int32_t> weak;
};

// Engine functions behind the handle types.
RefCount* AcquireStrongForObject(IScriptable* object);  // new object: a fresh block; else +1
void AddStrong(RefCount* refCount);
bool TryAddStrong(RefCount* refCount);  // +1 only while the count is above 0
void ReleaseStrong(IScriptable* object, RefCount* refCount);
void AddWeak(RefCount* refCount);
void ReleaseWeak(RefCount* refCount);

// A weak reference as the engine's release routine takes it: the object and its counter block.
struct WeakReference {
    IScriptable* instance;
    RefCount* refCount;
};

// The engine's routine that releases a weak reference: one weak count less (the block goes at
// zero) and the reference emptied. Plug-ins find it by this address id and may put a detour on
// it, so every weak handle of the engine releases through that address as well.
inline constexpr uint32_t kReleaseWeakReferenceAddressId = 859509764;
using ReleaseWeakReferenceFn = void (*)(WeakReference* reference);

// The routine's body; callers go through ReleaseWeakReference or the address.
void ReleaseWeakReferenceBody(WeakReference* reference);
// Calls the routine at its address (where a detour may sit).
void ReleaseWeakReference(WeakReference* reference);

template <class T>
class Handle {
    static_assert(std::is_base_of_v<IScriptable, T>);

public:
    Handle() = default;
    // A strong handle for `object` (allocated with the engine's allocator), new or already held.
    explicit Handle(T* object) : instance(object), refCount(object ? AcquireStrongForObject(object) : nullptr) {}
    Handle(const Handle& other) : instance(other.instance), refCount(other.refCount) { Retain(); }
    Handle(Handle&& other) noexcept
        : instance(std::exchange(other.instance, nullptr)), refCount(std::exchange(other.refCount, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : instance(other.instance), refCount(other.refCount) {
        Retain();
    }
    ~Handle() { Reset(); }

    Handle& operator=(Handle other) noexcept {
        std::swap(instance, other.instance);
        std::swap(refCount, other.refCount);
        return *this;
    }

    void Reset() {
        if (refCount) ReleaseStrong(instance, refCount);
        instance = nullptr;
        refCount = nullptr;
    }

    T* Get() const { return instance; }
    T* operator->() const { return instance; }
    explicit operator bool() const { return instance != nullptr; }

    // Adopts a reference that the caller already counted.
    static Handle Adopt(T* object, RefCount* counted) {
        Handle handle;
        handle.instance = object;
        handle.refCount = counted;
        return handle;
    }

    T* instance = nullptr;
    RefCount* refCount = nullptr;

private:
    void Retain() {
        if (refCount) AddStrong(refCount);
    }
};

template <class T>
class WeakHandle {
public:
    WeakHandle() = default;
    WeakHandle(const Handle<T>& strong) : instance(strong.instance), refCount(strong.refCount) { Retain(); }
    WeakHandle(const WeakHandle& other) : instance(other.instance), refCount(other.refCount) { Retain(); }
    ~WeakHandle() { Reset(); }

    WeakHandle& operator=(WeakHandle other) noexcept {
        std::swap(instance, other.instance);
        std::swap(refCount, other.refCount);
        return *this;
    }

    void Reset() {
        if (refCount) {
            WeakReference reference{instance, refCount};
            ReleaseWeakReference(&reference);
        }
        instance = nullptr;
        refCount = nullptr;
    }

    // A strong handle while the object lives; empty afterwards.
    Handle<T> Lock() const {
        if (!refCount || !TryAddStrong(refCount)) return {};
        return Handle<T>::Adopt(instance, refCount);
    }

    bool Expired() const { return !refCount || refCount->strong.load() <= 0; }

    T* instance = nullptr;
    RefCount* refCount = nullptr;

private:
    void Retain() {
        if (refCount) AddWeak(refCount);
    }
};

// Allocates, constructs and wraps a new object.
template <class T, class... Args>
Handle<T> MakeHandle(Args&&... args) {
    return Handle<T>(NewTypeObject<T>(std::forward<Args>(args)...));
}

}  // namespace Engine
