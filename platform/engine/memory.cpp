/*
 * Hands out zero-filled blocks from the C heap at no less than max_align_t alignment, and throws
 * std::bad_alloc when there is none.
 */
#include "platform/engine/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Engine {

void* AllocateTypeObject(size_t size, size_t alignment) {
    if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
    // std::aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become 32.
    size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* memory = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (!memory) throw std::bad_alloc();
    std::memset(memory, 0, rounded);
    return memory;
}

void FreeTypeObject(void* memory) { std::free(memory); }

}  // namespace Engine
