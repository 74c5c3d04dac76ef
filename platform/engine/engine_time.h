#pragma once
// The engine's clock: engine time in seconds and the frame count, both 0 when the game instance
// is created; the host adds each frame's time at the frame's start (BeginFrame, which also runs
// the delay system's due callbacks). The game's engine time and simulation time read it. Game
// thread only, but any thread may read it.
#include <cstdint>

namespace Engine {

struct EngineTime {
    uint64_t frame = 0;
    int64_t micros = 0;  // whole microseconds, so that steps add up exactly
    double Seconds() const { return static_cast<double>(micros) / 1e6; }
};

EngineTime CurrentEngineTime();

// Host side: back to 0 (a new game instance).
void ResetEngineTime();
// Host side: a frame starts, `seconds` after the last one.
void AdvanceEngineTime(double seconds);

}  // namespace Engine
