/*
 * Gives out addresses inside an array of descriptors as handles and turns such handles back into
 * descriptors. The array is sized once, in the constructor, so handles stay good for as long as
 * the heap lives.
 */
#include "platform/gpu/descriptor_heap.h"

#include "platform/gpu/control.h"

namespace Gpu {

DescriptorHeap::DescriptorHeap(ID3D12Device* device, const D3D12_DESCRIPTOR_HEAP_DESC& desc)
    : DeviceChild(device), desc_(desc), descriptors_(desc.NumDescriptors) {
    // The type lets view creation refuse a descriptor from the wrong kind of heap.
    for (Descriptor& d : descriptors_) d.type = desc.Type;
}

HRESULT DescriptorHeap::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12DescriptorHeap), &__uuidof(ID3D12Pageable), &__uuidof(ID3D12DeviceChild),
                        &__uuidof(ID3D12Object)},
                       out);
}

D3D12_CPU_DESCRIPTOR_HANDLE DescriptorHeap::GetCPUDescriptorHandleForHeapStart() {
    return {reinterpret_cast<SIZE_T>(descriptors_.data())};
}

D3D12_GPU_DESCRIPTOR_HANDLE DescriptorHeap::GetGPUDescriptorHandleForHeapStart() {
    if (!(desc_.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE)) {
        ReportFault("GPU handle of a descriptor heap that is not shader-visible");
        return {0};
    }
    return {reinterpret_cast<UINT64>(descriptors_.data())};
}

Descriptor* DescriptorAt(SIZE_T handle, const char* use) {
    auto* descriptor = reinterpret_cast<Descriptor*>(handle);
    // Null and misaligned values are ruled out before magic is read through the pointer.
    if (descriptor && handle % alignof(Descriptor) == 0 && descriptor->magic == Descriptor::kMagic) return descriptor;
    ReportFault(std::string(use) + ": the handle names no descriptor");
    return nullptr;
}

}  // namespace Gpu
