#pragma once

#include <cstdint>

#include "platform/engine/script_call.h"
#include "platform/win/memory.h"

namespace Vantorel::Bench {

// The stand-in's work made so far that is not the measured code's own, with the time spent in it:
// its system calls (memory queries), costly on this machine and cheap on the game's, and the bodies
// of the game's functions that the code calls, the game's work on its platform. Benchmarks take
// both out of the work they measure; the call itself stays in.
struct MachineCalls {
    uint64_t queries = Win::MemoryQueriesMade();
    uint64_t systemNanoseconds = Win::MemoryQueryNanoseconds();
    uint64_t scriptBodies = Engine::ScriptBodiesRun(), scriptNanoseconds = Engine::ScriptBodyNanoseconds();
};

}  // namespace Vantorel::Bench
