/*
 * Declares the whole ID3D12Device interface, whose methods fall into three groups. Those that make
 * objects or views, or report footprints, are defined in device.cpp; a few give a fixed answer
 * here; the rest end in NotInStandIn. The one field declared here is the removal reason, which
 * RemoveDevice sets and GetDeviceRemovedReason reads.
 */
#pragma once
// The device: creates every other object of the runtime. Several devices may live side by side;
// each object keeps the device it was made by.
#include <atomic>

#include "platform/gpu/com_object.h"

namespace Gpu {

// Each pure virtual method of the interface needs an override, even one that is not supported, or
// the class would be abstract and D3D12CreateDevice could not construct it.
class Device final : public ComObject<Device, ID3D12Device> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    // Here and below, methods with a result have no return after NotInStandIn, so they depend on
    // that call not coming back. If it ever did return, each of them would need a return value.
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { NotInStandIn("GetPrivateData"); }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { NotInStandIn("SetPrivateData"); }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
        NotInStandIn("SetPrivateDataInterface");
    }
    // Accepts the name and drops it, so callers that label their objects for debugging need no
    // special case.
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR) override { return S_OK; }

    // With a single node there is nothing for a node mask to choose, and the definitions in
    // device.cpp ignore theirs.
    UINT STDMETHODCALLTYPE GetNodeCount() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc, REFIID riid,
                                                          void** out) override;
    // The allocator must be of the same type as the list and have no other list open on it;
    // otherwise the result is E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE CreateCommandList(UINT nodeMask, D3D12_COMMAND_LIST_TYPE type,
                                                ID3D12CommandAllocator* allocator, ID3D12PipelineState* initial,
                                                REFIID riid, void** out) override;
    // At least one descriptor must be asked for; zero gives E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID riid, void** out) override;
    UINT STDMETHODCALLTYPE GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    HRESULT STDMETHODCALLTYPE CreateRootSignature(UINT nodeMask, const void* blob, SIZE_T size, REFIID riid,
                                                  void** out) override;
    // Returns nothing, as in D3D12, so a refused view shows up only as a reported fault. The same
    // goes for CreateRenderTargetView.
    void STDMETHODCALLTYPE CreateShaderResourceView(ID3D12Resource* resource, const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE destination) override;
    void STDMETHODCALLTYPE CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE destination) override;
    HRESULT STDMETHODCALLTYPE CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS flags,
                                                      const D3D12_RESOURCE_DESC* desc, D3D12_RESOURCE_STATES state,
                                                      const D3D12_CLEAR_VALUE* clear, REFIID riid, void** out) override;
    // Takes D3D12_FENCE_FLAG_NONE alone; shared and other special fences get E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE CreateFence(UINT64 initial, D3D12_FENCE_FLAGS flags, REFIID riid, void** out) override;
    // The field is atomic because the reason may be set on one thread while another asks for it.
    HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override { return removedReason.load(); }
    void STDMETHODCALLTYPE GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT first, UINT count, UINT64 base,
                                                 D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows,
                                                 UINT64* rowBytes, UINT64* totalBytes) override;
    // Fails for every feature and leaves the caller's structure unwritten, so callers must treat
    // the failure as "not supported" and not read the data.
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D12_FEATURE, void*, UINT) override { return E_INVALIDARG; }

    // Fails with an ordinary error code, unlike the unsupported calls around it, so a caller can
    // handle the refusal and go on.
    HRESULT STDMETHODCALLTYPE CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC*, REFIID, void**) override {
        return E_INVALIDARG;
    }
    void STDMETHODCALLTYPE CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC*, D3D12_CPU_DESCRIPTOR_HANDLE) override {
        NotInStandIn("CreateConstantBufferView");
    }
    void STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D12Resource*, ID3D12Resource*, const D3D12_UNORDERED_ACCESS_VIEW_DESC*,
                                                     D3D12_CPU_DESCRIPTOR_HANDLE) override {
        NotInStandIn("CreateUnorderedAccessView");
    }
    void STDMETHODCALLTYPE CreateDepthStencilView(ID3D12Resource*, const D3D12_DEPTH_STENCIL_VIEW_DESC*,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE) override {
        NotInStandIn("CreateDepthStencilView");
    }
    void STDMETHODCALLTYPE CreateSampler(const D3D12_SAMPLER_DESC*, D3D12_CPU_DESCRIPTOR_HANDLE) override {
        NotInStandIn("CreateSampler");
    }
    // Descriptors cannot be copied between heaps; a view wanted in two places has to be created in
    // each of them.
    void STDMETHODCALLTYPE CopyDescriptors(UINT, const D3D12_CPU_DESCRIPTOR_HANDLE*, const UINT*, UINT,
                                           const D3D12_CPU_DESCRIPTOR_HANDLE*, const UINT*, D3D12_DESCRIPTOR_HEAP_TYPE) override {
        NotInStandIn("CopyDescriptors");
    }
    void STDMETHODCALLTYPE CopyDescriptorsSimple(UINT, D3D12_CPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE,
                                                 D3D12_DESCRIPTOR_HEAP_TYPE) override {
        NotInStandIn("CopyDescriptorsSimple");
    }
    // Placed and reserved resources, and the heaps and size queries that go with them, are
    // unsupported, which leaves CreateCommittedResource as this class's way to make a resource.
    D3D12_RESOURCE_ALLOCATION_INFO STDMETHODCALLTYPE GetResourceAllocationInfo(UINT, UINT, const D3D12_RESOURCE_DESC*) override {
        NotInStandIn("GetResourceAllocationInfo");
    }
    D3D12_HEAP_PROPERTIES STDMETHODCALLTYPE GetCustomHeapProperties(UINT, D3D12_HEAP_TYPE) override {
        NotInStandIn("GetCustomHeapProperties");
    }
    HRESULT STDMETHODCALLTYPE CreateHeap(const D3D12_HEAP_DESC*, REFIID, void**) override { NotInStandIn("CreateHeap"); }
    HRESULT STDMETHODCALLTYPE CreatePlacedResource(ID3D12Heap*, UINT64, const D3D12_RESOURCE_DESC*, D3D12_RESOURCE_STATES,
                                                   const D3D12_CLEAR_VALUE*, REFIID, void**) override {
        NotInStandIn("CreatePlacedResource");
    }
    HRESULT STDMETHODCALLTYPE CreateReservedResource(const D3D12_RESOURCE_DESC*, D3D12_RESOURCE_STATES,
                                                     const D3D12_CLEAR_VALUE*, REFIID, void**) override {
        NotInStandIn("CreateReservedResource");
    }
    HRESULT STDMETHODCALLTYPE CreateSharedHandle(ID3D12DeviceChild*, const SECURITY_ATTRIBUTES*, DWORD, LPCWSTR,
                                                 HANDLE*) override {
        NotInStandIn("CreateSharedHandle");
    }
    HRESULT STDMETHODCALLTYPE OpenSharedHandle(HANDLE, REFIID, void**) override { NotInStandIn("OpenSharedHandle"); }
    HRESULT STDMETHODCALLTYPE OpenSharedHandleByName(LPCWSTR, DWORD, HANDLE*) override {
        NotInStandIn("OpenSharedHandleByName");
    }
    // This class does no residency bookkeeping, so MakeResident and Evict succeed without looking
    // at the list; an evicted object stays usable.
    HRESULT STDMETHODCALLTYPE MakeResident(UINT, ID3D12Pageable* const*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Evict(UINT, ID3D12Pageable* const*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CreateQueryHeap(const D3D12_QUERY_HEAP_DESC*, REFIID, void**) override {
        NotInStandIn("CreateQueryHeap");
    }
    // Succeeds without effect, whichever value is passed.
    HRESULT STDMETHODCALLTYPE SetStablePowerState(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC*, ID3D12RootSignature*, REFIID,
                                                     void**) override {
        NotInStandIn("CreateCommandSignature");
    }
    void STDMETHODCALLTYPE GetResourceTiling(ID3D12Resource*, UINT*, D3D12_PACKED_MIP_INFO*, D3D12_TILE_SHAPE*, UINT*, UINT,
                                             D3D12_SUBRESOURCE_TILING*) override {
        NotInStandIn("GetResourceTiling");
    }
    // LowPart 1 and HighPart 0 for every device, so the value cannot tell two devices apart.
    LUID STDMETHODCALLTYPE GetAdapterLuid() override { return {1, 0}; }

    // S_OK until RemoveDevice (control.h) gives a reason.
    std::atomic<HRESULT> removedReason{S_OK};
};

}  // namespace Gpu
