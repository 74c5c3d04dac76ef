#pragma once
// The engine's allocator for type-system objects: class descriptors and instances of classes.
// Memory comes back zero-filled. Whatever the engine destroys on its own (an object whose last
// strong handle goes) must come from here.
#include <cstddef>

namespace Engine {

void* AllocateTypeObject(size_t size, size_t alignment);
void FreeTypeObject(void* memory);

// Allocates and constructs a T; the engine frees it with FreeTypeObject after its destructor.
template <class T, class... Args>
T* NewTypeObject(Args&&... args) {
    void* memory = AllocateTypeObject(sizeof(T), alignof(T));
    return new (memory) T(static_cast<Args&&>(args)...);
}

}  // namespace Engine
