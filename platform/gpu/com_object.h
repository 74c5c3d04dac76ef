#pragma once
// What every object of the stand-in runtime shares: reference counting, interface queries and
// the "pins" that submitted work holds. A pin keeps the memory alive; the count the caller sees
// is the reference count alone, so releasing the last reference of an object that a submitted
// list still uses is reported as the fault it is on a real GPU, and the object stays until the
// work is done. Classes are final and add no virtual methods of their own: their method tables
// are exactly the interface's.
#include <atomic>
#include <initializer_list>

#include "platform/gpu/d3d12.h"

namespace Gpu {

// Stops the process with a line naming a method that this stand-in does not carry out.
[[noreturn]] void NotInStandIn(const char* method);

// Answers a query from the interface ids an object offers.
HRESULT AnswerQuery(IUnknown* object, REFIID asked, std::initializer_list<const IID*> offered, void** out);

template <class Derived, class Interface>
class ComObject : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override {
        holds_.fetch_add(1);
        return references_.fetch_add(1) + 1;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = references_.fetch_sub(1) - 1;
        if (left == 0 && pins_.load() > 0) static_cast<Derived*>(this)->ReleasedWhilePinned();
        Drop();
        return left;
    }

    // Submitted work holds the object until it has run.
    void Pin() {
        holds_.fetch_add(1);
        pins_.fetch_add(1);
    }
    void Unpin() {
        pins_.fetch_sub(1);
        Drop();
    }
    bool Pinned() const { return pins_.load() > 0; }
    ULONG References() const { return references_.load(); }

    // The fault line for an object released under work; the default says nothing.
    void ReleasedWhilePinned() {}

protected:
    ComObject() = default;

private:
    void Drop() {
        if (holds_.fetch_sub(1) == 1) delete static_cast<Derived*>(this);
    }

    std::atomic<ULONG> references_{1};
    std::atomic<int> pins_{0};
    std::atomic<int> holds_{1};
};

// ID3D12Object's methods and ID3D12DeviceChild::GetDevice, for the runtime's device children.
template <class Derived, class Interface>
class DeviceChild : public ComObject<Derived, Interface> {
public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { NotInStandIn("GetPrivateData"); }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { NotInStandIn("SetPrivateData"); }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
        NotInStandIn("SetPrivateDataInterface");
    }
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** out) override {
        return device_->QueryInterface(riid, out);
    }

    ID3D12Device* OwnerDevice() const { return device_; }

protected:
    // A child keeps its device alive, as on Windows.
    explicit DeviceChild(ID3D12Device* device) : device_(device) { device_->AddRef(); }
    ~DeviceChild() { device_->Release(); }

private:
    ID3D12Device* device_;
};

}  // namespace Gpu
