/*
 * Keeps the process-wide switches and the fault list behind one mutex, and reaches into devices,
 * queues and resources for the controls that belong to one object. Faults gather through
 * ReportFault until TakeFaults empties the list. ShowPresentedBuffer passes a copy of the back
 * buffer to the observer, if one is set.
 */
#include "platform/gpu/control.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/gpu/command_queue.h"
#include "platform/gpu/device.h"
#include "platform/gpu/resource.h"
#include "platform/gpu/runtime_settings.h"

namespace Gpu {
namespace {

// The mutex guards every other field; the functions below hold it only while they copy, swap or
// append.
struct Settings {
    std::mutex mutex;
    std::vector<std::string> faults;
    SwapChainOptions swapChains;
    std::function<void(const PresentedImage&)> observer;
};

Settings& Current() {
    static Settings* settings = new Settings();  // used by worker threads until the process ends
    return *settings;
}

}  // namespace

std::vector<std::string> TakeFaults() {
    Settings& s = Current();
    std::lock_guard lock(s.mutex);
    // Taking and emptying happen under one lock, so each fault is handed out once.
    return std::exchange(s.faults, {});
}

void ReportFault(std::string fault) {
    std::fprintf(stderr, "gpu: %s\n", fault.c_str());
    Settings& s = Current();
    std::lock_guard lock(s.mutex);
    s.faults.push_back(std::move(fault));
}

void SetSwapChainOptions(const SwapChainOptions& options) {
    Settings& s = Current();
    std::lock_guard lock(s.mutex);
    s.swapChains = options;
}

SwapChainOptions CurrentSwapChainOptions() {
    Settings& s = Current();
    std::lock_guard lock(s.mutex);
    return s.swapChains;
}

// The cast holds only for devices made by this runtime, as do those in HoldQueue and ReadResource.
void RemoveDevice(ID3D12Device* device, HRESULT reason) { static_cast<Device*>(device)->removedReason = reason; }

void SetPresentObserver(std::function<void(const PresentedImage&)> observer) {
    Settings& s = Current();
    std::lock_guard lock(s.mutex);
    s.observer = std::move(observer);
}

void HoldQueue(ID3D12CommandQueue* queue, bool hold) { static_cast<CommandQueue*>(queue)->Hold(hold); }

std::vector<uint8_t> ReadResource(ID3D12Resource* resource) {
    auto* r = static_cast<Resource*>(resource);
    return {r->Bytes(), r->Bytes() + r->Size()};
}

void ShowPresentedBuffer(const IDXGISwapChain* swapChain, uint64_t number, Resource* buffer) {
    // A wrong state is reported, but the picture is still shown.
    if (buffer->gpuState != D3D12_RESOURCE_STATE_PRESENT) {
        ReportFault("Present of " + buffer->Describe() + " in state " + std::to_string(buffer->gpuState) +
                    ", not PRESENT");
    }
    std::function<void(const PresentedImage&)> observer;
    {
        Settings& s = Current();
        std::lock_guard lock(s.mutex);
        // Copied so that the lock is free during the call: an observer that calls TakeFaults or
        // SetPresentObserver would otherwise block on the mutex its own thread holds.
        observer = s.observer;
    }
    if (!observer) return;
    PresentedImage image{swapChain, number, buffer->Width(), buffer->Height(), buffer->Format(),
                         {buffer->Bytes(), buffer->Bytes() + buffer->Size()}};
    observer(image);
}

}  // namespace Gpu
