/*
 * Keeps the clock in two atomics, so other threads can read it while a frame advances it.
 */
#include "platform/engine/engine_time.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Engine {
namespace {

std::atomic<uint64_t> frames{0};
std::atomic<int64_t> micros{0};

}  // namespace

EngineTime CurrentEngineTime() { return {frames.load(), micros.load()}; }

void ResetEngineTime() {
    frames.store(0);
    micros.store(0);
}

void AdvanceEngineTime(double seconds) {
    frames.fetch_add(1);
    // A negative step adds no time; 0.0166667 s adds 16667.
    micros.fetch_add(std::llround(std::max(seconds, 0.0) * 1e6));
}

}  // namespace Engine
