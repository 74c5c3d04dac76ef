#pragma once
// The test in front of every direct read of engine memory outside the engine's interfaces: whether
// `length` bytes from `address` can be read now without a fault. Safe on any thread.
#include <cstdint>

namespace Vantorel {

bool IsReadableMemory(const void* address, uint64_t length);

}  // namespace Vantorel
