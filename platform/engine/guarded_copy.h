#pragma once
// Copies from and into engine memory that report a fault instead of crashing: a range that is not
// mapped, or not writable for a write, leaves the copy false (a write that fails part way may
// have changed the bytes before the fault). Any thread.
#include <cstddef>

namespace Engine {

bool GuardedRead(void* to, const void* from, size_t length);
bool GuardedWrite(void* to, const void* from, size_t length);

}  // namespace Engine
