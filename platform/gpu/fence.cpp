#include "platform/gpu/fence.h"

#include "platform/win/events.h"

namespace Gpu {

Fence::Fence(ID3D12Device* device, UINT64 initialValue) : DeviceChild(device), value_(initialValue) {}

HRESULT Fence::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12Fence), &__uuidof(ID3D12Pageable), &__uuidof(ID3D12DeviceChild),
                        &__uuidof(ID3D12Object)},
                       out);
}

UINT64 Fence::GetCompletedValue() {
    std::lock_guard lock(mutex_);
    return value_;
}

HRESULT Fence::SetEventOnCompletion(UINT64 value, HANDLE event) {
    std::unique_lock lock(mutex_);
    if (value_ >= value) {
        lock.unlock();
        if (event) Win::SetEvent(event);
        return S_OK;
    }
    if (!event) {
        reached_.wait(lock, [&] { return value_ >= value; });
        return S_OK;
    }
    waiters_.push_back({value, event});
    return S_OK;
}

// The events are set before anyone can read the new value: a waiter that sees the value reached
// may close its event at once, and a signal still on its way would then set a closed handle.
HRESULT Fence::Signal(UINT64 value) {
    {
        std::lock_guard lock(mutex_);
        value_ = value;
        std::erase_if(waiters_, [&](const Waiter& w) {
            if (w.value > value) return false;
            Win::SetEvent(w.event);
            return true;
        });
    }
    reached_.notify_all();
    return S_OK;
}

}  // namespace Gpu
