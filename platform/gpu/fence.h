#pragma once
// A fence: a 64-bit value that the CPU or a queue sets, and events that fire once it reaches the
// value they wait for.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/gpu/com_object.h"

namespace Gpu {

class Fence final : public DeviceChild<Fence, ID3D12Fence> {
public:
    Fence(ID3D12Device* device, UINT64 initialValue);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    UINT64 STDMETHODCALLTYPE GetCompletedValue() override;
    // A null event blocks the caller until the value is reached.
    HRESULT STDMETHODCALLTYPE SetEventOnCompletion(UINT64 value, HANDLE event) override;
    HRESULT STDMETHODCALLTYPE Signal(UINT64 value) override;

private:
    struct Waiter {
        UINT64 value;
        HANDLE event;
    };

    std::mutex mutex_;
    std::condition_variable reached_;
    UINT64 value_;
    std::vector<Waiter> waiters_;
};

}  // namespace Gpu
