#pragma once
// Reads of engine memory at the supported build's offsets, each after IsReadableMemory of the
// bytes it reads.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugin/core/base/readable_memory.h"

namespace Vantorel {

template <class T>
bool ReadAt(const void* base, size_t offset, T& out) {
    if (!base) return false;
    const char* address = static_cast<const char*>(base) + offset;
    if (!IsReadableMemory(address, sizeof(T))) return false;
    std::memcpy(&out, address, sizeof(T));
    return true;
}

// An object of the game's own code: its first word is readable and points into the game's
// image (on this machine the engine's library, which holds the game's classes).
bool IsGameModuleObject(const void* object);

}  // namespace Vantorel
