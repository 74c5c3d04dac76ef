#pragma once
// The stand-in graphics runtime's own control surface, for the stand-in game and for tests: what
// the runtime found wrong, the picture each Present shows, and the switches that play the
// situations a real driver and DXGI produce (a swap chain that hides its queue, a removed device).
// The product never calls these.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/d3d12.h"

namespace Gpu {

// Misuse found while recording or running work: a barrier whose "before" state is not the
// resource's state, a copy or draw on a resource in the wrong state, a resource or allocator
// released or reset while submitted work still uses it, ResizeBuffers while back buffers are
// referenced, a copy outside its resources. Each is also printed as "gpu: ..." on stderr.
std::vector<std::string> TakeFaults();
void ReportFault(std::string fault);

// How swap chains made from now on answer queue questions: the pointer slot (1 to 511) of the
// swap-chain object that holds its presenting queue, 0 for none; and whether GetDevice gives
// the queue when asked for ID3D12CommandQueue (it refuses by default, as DXGI does).
struct SwapChainOptions {
    uint32_t queueSlot = 40;
    bool getDeviceGivesQueue = false;
};
void SetSwapChainOptions(const SwapChainOptions& options);

// From now on Present on a swap chain of this device fails with `reason` (for example
// DXGI_ERROR_DEVICE_REMOVED), and GetDeviceRemovedReason gives it.
void RemoveDevice(ID3D12Device* device, HRESULT reason);

// A picture as Present showed it: the back buffer's bytes in its own format, rows packed.
struct PresentedImage {
    const IDXGISwapChain* swapChain = nullptr;
    uint64_t presentNumber = 0;  // 1 for the swap chain's first Present
    uint32_t width = 0;
    uint32_t height = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    std::vector<uint8_t> bytes;
};
// Called on the queue's worker thread when a Present reaches the front of the queue; empty to
// stop. One observer for the process.
void SetPresentObserver(std::function<void(const PresentedImage&)> observer);

// Work submitted to this queue waits, in order, until the queue is let go again: how a test
// plays a GPU that has not finished a frame yet.
void HoldQueue(ID3D12CommandQueue* queue, bool hold);

// The bytes of subresource 0 of a texture or of a buffer, as the GPU last left them (call once
// the work that wrote them is done).
std::vector<uint8_t> ReadResource(ID3D12Resource* resource);

}  // namespace Gpu
