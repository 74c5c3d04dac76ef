#pragma once
// Descriptor heaps: each descriptor records the view written into it (the resource and the view
// format). A handle's value is the descriptor's address, for the CPU and the GPU handle alike.
#include <vector>

#include "platform/gpu/com_object.h"

namespace Gpu {

class Resource;

struct Descriptor {
    uint32_t magic = kMagic;
    D3D12_DESCRIPTOR_HEAP_TYPE type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    Resource* resource = nullptr;  // not owned, as on a GPU
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;

    static constexpr uint32_t kMagic = 0x44455343;
};

class DescriptorHeap final : public DeviceChild<DescriptorHeap, ID3D12DescriptorHeap> {
public:
    DescriptorHeap(ID3D12Device* device, const D3D12_DESCRIPTOR_HEAP_DESC& desc);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    D3D12_DESCRIPTOR_HEAP_DESC STDMETHODCALLTYPE GetDesc() override { return desc_; }
    D3D12_CPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetCPUDescriptorHandleForHeapStart() override;
    D3D12_GPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetGPUDescriptorHandleForHeapStart() override;

private:
    D3D12_DESCRIPTOR_HEAP_DESC desc_;
    std::vector<Descriptor> descriptors_;
};

inline constexpr UINT kDescriptorIncrement = sizeof(Descriptor);

// The descriptor a handle names, or null (with a fault) for a value that names none.
Descriptor* DescriptorAt(SIZE_T handle, const char* use);

}  // namespace Gpu
