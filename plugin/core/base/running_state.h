#pragma once
// The game's Running state drives the plug-in: enter opens the game-thread queue, every update
// measures the frame time and ticks the network session when it exists, exit stops the session.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/loader/loader.h"

namespace Vantorel {

// The time between two Running updates, from the steady clock. The first update measures 0;
// a clock that went backwards gives a negative time, which the tick sees as 0.
class FrameTimer {
public:
    float Next(int64_t nowNs);

private:
    std::optional<int64_t> previousNs_;
};

// The frame time a tick may see: 0 to 0.25 s.
float ClampFrameTime(float dt);

// One update: the timer moves on every frame; `tick` (empty while there is no session) gets
// the clamped time.
void AdvanceFrame(FrameTimer& timer, int64_t nowNs, const std::function<void(float)>& tick);

bool OnRunningEnter(Loader::GameApplication* app);
bool OnRunningUpdate(Loader::GameApplication* app);
bool OnRunningExit(Loader::GameApplication* app);

// The three callbacks above, as the loader's game-state record.
const Loader::GameState& RunningStateCallbacks();

}  // namespace Vantorel
