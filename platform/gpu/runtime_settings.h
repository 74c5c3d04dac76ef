#pragma once
// What control.h sets, as the runtime reads it.
#include <cstdint>

#include "platform/gpu/control.h"

namespace Gpu {

class Resource;

SwapChainOptions CurrentSwapChainOptions();

// On the queue's worker: a Present reached the front of its queue. The back buffer must be in
// the PRESENT state; the observer, when there is one, sees its picture.
void ShowPresentedBuffer(const IDXGISwapChain* swapChain, uint64_t number, Resource* buffer);

}  // namespace Gpu
