#pragma once
// Debug view modes that the server switches with character text lines: observe walks the local
// player around one target in 8 steps of 45 degrees with a screenshot at each; watch keeps
// turning the local player towards the nearest remote player. Both run once per tick.
#include <cstdint>

#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

struct DebugViewState {
    bool watchOn = false;
    float watchTimer = 0;
    uint64_t observeTarget = 0;  // network id; 0: observe is off
    int32_t step = -1;           // 0..7; -1 before the first step
    float stepTimer = 0;
    float pollTimer = 0;
    bool shotPending = false;
    Engine::Vector4 lastTargetPosition{0, 0, 0, 0};
    bool lastPositionKnown = false;
};

// Tick steps.
void ObserveTick(NetworkGameSystem& system, float dt);
void WatchTick(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
