/*
 * Implements the device's creation calls: each checks its arguments, builds the object with this
 * device as its maker and passes it out through Hand or a creation function of its own. Views are
 * different, as they create no object: they look up the descriptor behind a handle and record a
 * resource and format in it. D3D12CreateDevice at the end is where a caller gets the device
 * itself.
 */
#include "platform/gpu/device.h"

#include "platform/gpu/command_list.h"
#include "platform/gpu/command_queue.h"
#include "platform/gpu/control.h"
#include "platform/gpu/descriptor_heap.h"
#include "platform/gpu/fence.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/resource.h"

namespace Gpu {
namespace {

// Hands a new object (holding one reference) to the caller as the interface asked for.
template <class T>
HRESULT Hand(T* object, REFIID riid, void** out) {
    // QueryInterface adds the caller's reference and Release drops the one from creation, so the
    // caller ends up as sole owner. If the interface is refused, or out is null, that Release
    // destroys the object. A null out thus only tests the arguments, with S_FALSE for valid ones.
    HRESULT hr = out ? object->QueryInterface(riid, out) : S_FALSE;
    object->Release();
    return hr;
}

bool DirectOrCopy(D3D12_COMMAND_LIST_TYPE type) {
    return type == D3D12_COMMAND_LIST_TYPE_DIRECT || type == D3D12_COMMAND_LIST_TYPE_COPY;
}

}  // namespace

HRESULT Device::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid, {&__uuidof(ID3D12Device), &__uuidof(ID3D12Object)}, out);
}

HRESULT Device::CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID riid, void** out) {
    if (!desc || !DirectOrCopy(desc->Type)) return E_INVALIDARG;
    return Hand(new CommandQueue(this, *desc), riid, out);
}

HRESULT Device::CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID riid, void** out) {
    if (!DirectOrCopy(type)) return E_INVALIDARG;
    return Hand(new CommandAllocator(this, type), riid, out);
}

HRESULT Device::CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc, REFIID riid, void** out) {
    if (!desc) return E_INVALIDARG;
    return CreateOverlayPipeline(this, *desc, riid, out);
}

HRESULT Device::CreateCommandList(UINT, D3D12_COMMAND_LIST_TYPE type, ID3D12CommandAllocator* allocator,
                                  ID3D12PipelineState* initial, REFIID riid, void** out) {
    auto* a = static_cast<CommandAllocator*>(allocator);
    // The list type needs no DirectOrCopy test of its own, because it must equal that of an
    // allocator which passed it. An allocator that already has an open list is refused, since two
    // lists may not record into one allocator at once.
    if (!a || a->Type() != type || a->openLists.load() > 0) return E_INVALIDARG;
    return Hand(new CommandList(this, type, a, initial), riid, out);
}

HRESULT Device::CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID riid, void** out) {
    if (!desc || desc->NumDescriptors == 0) return E_INVALIDARG;
    bool shaderVisible = desc->Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    // D3D12 lets shaders see only these two heap types; a shader-visible RTV or DSV heap is an
    // error.
    if (shaderVisible && desc->Type != D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV && desc->Type != D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER) {
        return E_INVALIDARG;
    }
    return Hand(new DescriptorHeap(this, *desc), riid, out);
}

// The same for every heap type. On a 64-bit build a Descriptor takes 24 bytes, so the third one in
// a heap is at start + 48.
UINT Device::GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE) { return kDescriptorIncrement; }

HRESULT Device::CreateRootSignature(UINT, const void* blob, SIZE_T size, REFIID riid, void** out) {
    std::string layout = RootSignatureLayout(blob, size);
    if (layout.empty()) return E_INVALIDARG;
    return Hand(new RootSignature(this, layout), riid, out);
}

void Device::CreateShaderResourceView(ID3D12Resource* resource, const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                      D3D12_CPU_DESCRIPTOR_HANDLE destination) {
    Descriptor* d = DescriptorAt(destination.ptr, "shader-resource view");
    if (!d) return;
    auto* r = static_cast<Resource*>(resource);
    // Without a description the view takes the resource's own format. A null resource gives
    // UNKNOWN here and is refused by the test below.
    DXGI_FORMAT format = desc ? desc->Format : r ? r->Format() : DXGI_FORMAT_UNKNOWN;
    // The order matters: r is tested before it is used. MipLevels is unsigned, so -1, D3D12's way
    // to ask for all mips, is the largest value and is refused.
    bool fits = d->type == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV && r && !r->IsBuffer() &&
                (!desc || (desc->ViewDimension == D3D12_SRV_DIMENSION_TEXTURE2D && desc->Texture2D.MipLevels <= 1)) &&
                ViewFits(r->Format(), format);
    if (!fits) {
        ReportFault("shader-resource view: a 2D view of one mip in a fitting format is all that is made");
        return;
    }
    // Reached only by a view that fits; a refused one leaves the descriptor's earlier contents in
    // place.
    d->resource = r;
    d->format = format;
}

void Device::CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                    D3D12_CPU_DESCRIPTOR_HANDLE destination) {
    Descriptor* d = DescriptorAt(destination.ptr, "render-target view");
    if (!d) return;
    auto* r = static_cast<Resource*>(resource);
    DXGI_FORMAT format = desc ? desc->Format : r ? r->Format() : DXGI_FORMAT_UNKNOWN;
    // Same pattern as the shader-resource view, but the descriptor must come from an RTV heap.
    bool fits = d->type == D3D12_DESCRIPTOR_HEAP_TYPE_RTV && r && !r->IsBuffer() &&
                (!desc || desc->ViewDimension == D3D12_RTV_DIMENSION_TEXTURE2D) && ViewFits(r->Format(), format);
    if (!fits) {
        ReportFault("render-target view of format " + std::to_string(static_cast<int>(format)) +
                    ": a 2D view in a fitting typed format is all that is made");
        return;
    }
    d->resource = r;
    d->format = format;
}

HRESULT Device::CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS, const D3D12_RESOURCE_DESC* desc,
                                        D3D12_RESOURCE_STATES state, const D3D12_CLEAR_VALUE*, REFIID riid, void** out) {
    // The Gpu:: is needed: unqualified, the name would find this member function and hide the free
    // one. Heap flags and the clear value are not passed on.
    return Gpu::CreateCommittedResource(this, heap, desc, state, riid, out);
}

HRESULT Device::CreateFence(UINT64 initial, D3D12_FENCE_FLAGS flags, REFIID riid, void** out) {
    if (flags != D3D12_FENCE_FLAG_NONE) return E_INVALIDARG;
    return Hand(new Fence(this, initial), riid, out);
}

void Device::GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT first, UINT count, UINT64 base,
                                   D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows, UINT64* rowBytes,
                                   UINT64* totalBytes) {
    if (!desc || first != 0 || count != 1) {
        ReportFault("copyable footprints of subresource 0 alone are given");
        // All bits set is how D3D12 marks a failed size query. The other outputs are left
        // unwritten, so a caller must look at the total first.
        if (totalBytes) *totalBytes = ~UINT64{0};
        return;
    }
    CopyableFootprints(*desc, base, layouts, rows, rowBytes, totalBytes);
}

}  // namespace Gpu

HRESULT WINAPI D3D12CreateDevice(IUnknown* pAdapter, D3D_FEATURE_LEVEL MinimumFeatureLevel, REFIID riid, void** ppDevice) {
    // Only the default adapter, given as null, is accepted. Feature levels compare as numbers:
    // 12_0 (0xc000) passes and 12_2 (0xc200) does not.
    if (pAdapter || MinimumFeatureLevel > D3D_FEATURE_LEVEL_12_1) return E_INVALIDARG;
    auto* device = new Gpu::Device();
    HRESULT hr = ppDevice ? device->QueryInterface(riid, ppDevice) : S_FALSE;
    device->Release();
    return hr;
}
