#pragma once
// Copies from and into engine memory that report a fault instead of crashing: a range that is not
// mapped, or not writable for a write, leaves the copy false (a write that fails part way may
// have changed the bytes before the fault). Any thread.
#include <cstddef>
#include <cstdint>
#include <span>

namespace Engine {

bool GuardedRead(void* to, const void* from, size_t length);
bool GuardedWrite(void* to, const void* from, size_t length);

// One write of several fields, each its own range, so that the bytes between them are never
// written back from an older read: written in order; false at the first field that faults, the
// fields before it are written, the ones after it are not.
struct GuardedField {
    void* to = nullptr;
    const void* from = nullptr;
    size_t length = 0;
};
bool GuardedWriteFields(std::span<const GuardedField> fields);

}  // namespace Engine
