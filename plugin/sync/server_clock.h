#pragma once
// The plug-in's estimate of the server's clock, from which every sample time is taken.
#include <cstdint>

namespace Vantorel {

class NetworkGameSystem;

// The leading stamp of each transform batch (server milliseconds), before its entries apply.
void UpdateBatchTimeBase(NetworkGameSystem& system, uint32_t serverTime);

// Tick step.
void UpdateServerClock(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
