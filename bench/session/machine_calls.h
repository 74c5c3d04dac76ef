#pragma once

#include <cstdint>

#include "platform/engine/guarded_copy.h"
#include "platform/win/memory.h"

namespace Vantorel::Bench {

// The stand-in's system calls made so far (memory queries and fault-tolerant copies) and the time
// spent in them: costly on this machine, cheap on the game's, so benchmarks take them out of the
// work they measure.
struct MachineCalls {
    uint64_t queries = Win::MemoryQueriesMade(), copies = Engine::GuardedCopiesMade();
    uint64_t nanoseconds = Win::MemoryQueryNanoseconds() + Engine::GuardedCopyNanoseconds();
};

}  // namespace Vantorel::Bench
