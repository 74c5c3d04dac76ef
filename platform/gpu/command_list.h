/*
 * Records GPU work as commands that the queue can copy and run later. A CommandList is open from
 * construction or Reset until Close and counts itself in its allocator's openLists for that time,
 * which is how Reset refuses an allocator that is still recording. Its methods are setters of draw
 * state, recorders that append to commands_, markers that do nothing, and calls that end the
 * process through NotInStandIn. The list takes no references on resources itself, so the caller
 * keeps them alive until submission, when the queue pins them.
 */
#pragma once
// Command allocators and graphics command lists. A list records commands while open; Close
// checks nothing more, ExecuteCommandLists takes a copy of what was recorded. The state the
// overlay's draw needs (pipeline, root signature, render target, descriptor table, root constant,
// viewport, scissor, topology) is gathered as it is set and checked at DrawInstanced.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/gpu/com_object.h"
#include "platform/gpu/commands.h"

namespace Gpu {

// Holds no command memory, which lives in the list; it tracks open lists and pins so that an early
// reset is noticed.
class CommandAllocator final : public DeviceChild<CommandAllocator, ID3D12CommandAllocator> {
public:
    CommandAllocator(ID3D12Device* device, D3D12_COMMAND_LIST_TYPE type) : DeviceChild(device), type_(type) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    // Reported as a fault while work recorded through it is still submitted.
    HRESULT STDMETHODCALLTYPE Reset() override;

    D3D12_COMMAND_LIST_TYPE Type() const { return type_; }
    // Lists open on this allocator (at most one may record at a time).
    std::atomic<int> openLists{0};

private:
    D3D12_COMMAND_LIST_TYPE type_;
};

class PipelineState;
class RootSignature;

// Nothing here is locked, so one thread at a time may use a list. The queue reads it only inside
// ExecuteCommandLists, on the submitting thread; the worker runs a copy.
class CommandList final : public DeviceChild<CommandList, ID3D12GraphicsCommandList> {
public:
    // Takes its own reference on the allocator. `initial` may be null, and a draw then needs
    // SetPipelineState first.
    CommandList(ID3D12Device* device, D3D12_COMMAND_LIST_TYPE type, CommandAllocator* allocator,
                ID3D12PipelineState* initial);
    // Needs no virtual: ComObject::Drop deletes through the derived type, so the method table
    // gains no slot.
    ~CommandList();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    D3D12_COMMAND_LIST_TYPE STDMETHODCALLTYPE GetType() override { return type_; }

    // Returns E_FAIL on a list already closed. Needed before both submission and Reset.
    HRESULT STDMETHODCALLTYPE Close() override;
    // Drops the earlier commands and draw state only on success; after E_FAIL the list keeps its
    // commands and its allocator.
    HRESULT STDMETHODCALLTYPE Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* initial) override;
    // Accepts only the arguments (3, 1, 0, 0), and only with the whole draw state set; otherwise
    // it reports a fault and records nothing.
    void STDMETHODCALLTYPE DrawInstanced(UINT vertices, UINT instances, UINT firstVertex, UINT firstInstance) override;
    // The position x, y lies in the texture for an upload and in the buffer's footprint for a
    // readback; z must be 0. `dst` and `src` must not be null.
    void STDMETHODCALLTYPE CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* dst, UINT x, UINT y, UINT z,
                                             const D3D12_TEXTURE_COPY_LOCATION* src, const D3D12_BOX* box) override;
    // Any topology is stored; DrawInstanced refuses all but a triangle list.
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) override { topology_ = topology; }
    void STDMETHODCALLTYPE RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports) override;
    void STDMETHODCALLTYPE RSSetScissorRects(UINT count, const D3D12_RECT* rects) override;
    // No reference is taken: the pipeline must live until the last draw recorded with it.
    void STDMETHODCALLTYPE SetPipelineState(ID3D12PipelineState* pipeline) override;
    void STDMETHODCALLTYPE ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) override;
    void STDMETHODCALLTYPE SetDescriptorHeaps(UINT count, ID3D12DescriptorHeap* const* heaps) override;
    void STDMETHODCALLTYPE SetGraphicsRootSignature(ID3D12RootSignature* signature) override;
    // Only parameter 0 is taken, and its descriptor must name a resource.
    void STDMETHODCALLTYPE SetGraphicsRootDescriptorTable(UINT parameter, D3D12_GPU_DESCRIPTOR_HANDLE base) override;
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstant(UINT parameter, UINT value, UINT offset) override;
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* targets, BOOL single,
                                              const D3D12_CPU_DESCRIPTOR_HANDLE* depthStencil) override;
    void STDMETHODCALLTYPE ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT color[4], UINT rectCount,
                                                 const D3D12_RECT* rects) override;

    // Not carried out by this stand-in.
    void STDMETHODCALLTYPE ClearState(ID3D12PipelineState*) override { NotInStandIn("ClearState"); }
    // NotInStandIn aborts the process, whereas unsupported arguments to the methods above are
    // reported and recording goes on.
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT, UINT, UINT, INT, UINT) override { NotInStandIn("DrawIndexedInstanced"); }
    void STDMETHODCALLTYPE Dispatch(UINT, UINT, UINT) override { NotInStandIn("Dispatch"); }
    void STDMETHODCALLTYPE CopyBufferRegion(ID3D12Resource*, UINT64, ID3D12Resource*, UINT64, UINT64) override {
        NotInStandIn("CopyBufferRegion");
    }
    void STDMETHODCALLTYPE CopyResource(ID3D12Resource*, ID3D12Resource*) override { NotInStandIn("CopyResource"); }
    void STDMETHODCALLTYPE CopyTiles(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*, const D3D12_TILE_REGION_SIZE*,
                                     ID3D12Resource*, UINT64, D3D12_TILE_COPY_FLAGS) override {
        NotInStandIn("CopyTiles");
    }
    void STDMETHODCALLTYPE ResolveSubresource(ID3D12Resource*, UINT, ID3D12Resource*, UINT, DXGI_FORMAT) override {
        NotInStandIn("ResolveSubresource");
    }
    void STDMETHODCALLTYPE OMSetBlendFactor(const FLOAT[4]) override { NotInStandIn("OMSetBlendFactor"); }
    void STDMETHODCALLTYPE OMSetStencilRef(UINT) override { NotInStandIn("OMSetStencilRef"); }
    void STDMETHODCALLTYPE ExecuteBundle(ID3D12GraphicsCommandList*) override { NotInStandIn("ExecuteBundle"); }
    void STDMETHODCALLTYPE SetComputeRootSignature(ID3D12RootSignature*) override { NotInStandIn("SetComputeRootSignature"); }
    void STDMETHODCALLTYPE SetComputeRootDescriptorTable(UINT, D3D12_GPU_DESCRIPTOR_HANDLE) override {
        NotInStandIn("SetComputeRootDescriptorTable");
    }
    void STDMETHODCALLTYPE SetComputeRoot32BitConstant(UINT, UINT, UINT) override { NotInStandIn("SetComputeRoot32BitConstant"); }
    void STDMETHODCALLTYPE SetComputeRoot32BitConstants(UINT, UINT, const void*, UINT) override {
        NotInStandIn("SetComputeRoot32BitConstants");
    }
    // Ends the process even for a single value; the root constant has to come through
    // SetGraphicsRoot32BitConstant.
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstants(UINT, UINT, const void*, UINT) override {
        NotInStandIn("SetGraphicsRoot32BitConstants");
    }
    void STDMETHODCALLTYPE SetComputeRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        NotInStandIn("SetComputeRootConstantBufferView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        NotInStandIn("SetGraphicsRootConstantBufferView");
    }
    void STDMETHODCALLTYPE SetComputeRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        NotInStandIn("SetComputeRootShaderResourceView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        NotInStandIn("SetGraphicsRootShaderResourceView");
    }
    void STDMETHODCALLTYPE SetComputeRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        NotInStandIn("SetComputeRootUnorderedAccessView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        NotInStandIn("SetGraphicsRootUnorderedAccessView");
    }
    void STDMETHODCALLTYPE IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW*) override { NotInStandIn("IASetIndexBuffer"); }
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT, UINT, const D3D12_VERTEX_BUFFER_VIEW*) override {
        NotInStandIn("IASetVertexBuffers");
    }
    void STDMETHODCALLTYPE SOSetTargets(UINT, UINT, const D3D12_STREAM_OUTPUT_BUFFER_VIEW*) override {
        NotInStandIn("SOSetTargets");
    }
    // Depth has no place in this list: OMSetRenderTargets refuses a depth view too.
    void STDMETHODCALLTYPE ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE, D3D12_CLEAR_FLAGS, FLOAT, UINT8, UINT,
                                                 const D3D12_RECT*) override {
        NotInStandIn("ClearDepthStencilView");
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE,
                                                        ID3D12Resource*, const UINT[4], UINT, const D3D12_RECT*) override {
        NotInStandIn("ClearUnorderedAccessViewUint");
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE,
                                                         ID3D12Resource*, const FLOAT[4], UINT, const D3D12_RECT*) override {
        NotInStandIn("ClearUnorderedAccessViewFloat");
    }
    void STDMETHODCALLTYPE DiscardResource(ID3D12Resource*, const D3D12_DISCARD_REGION*) override {
        NotInStandIn("DiscardResource");
    }
    void STDMETHODCALLTYPE BeginQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override { NotInStandIn("BeginQuery"); }
    void STDMETHODCALLTYPE EndQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override { NotInStandIn("EndQuery"); }
    void STDMETHODCALLTYPE ResolveQueryData(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT, UINT, ID3D12Resource*, UINT64) override {
        NotInStandIn("ResolveQueryData");
    }
    void STDMETHODCALLTYPE SetPredication(ID3D12Resource*, UINT64, D3D12_PREDICATION_OP) override {
        NotInStandIn("SetPredication");
    }
    // Markers and events only annotate the work for debugging tools, so dropping them changes no
    // result.
    void STDMETHODCALLTYPE SetMarker(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE BeginEvent(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE EndEvent() override {}
    void STDMETHODCALLTYPE ExecuteIndirect(ID3D12CommandSignature*, UINT, ID3D12Resource*, UINT64, ID3D12Resource*,
                                           UINT64) override {
        NotInStandIn("ExecuteIndirect");
    }

    // The queue's side: what was recorded, and the allocator it was recorded through (null while
    // the list is open: an open list cannot be submitted).
    bool IsClosed() const { return !open_; }
    // Refers to the list's own vector, which Reset clears, so the queue copies it at submission.
    const std::vector<Command>& Recorded() const { return commands_; }
    // Close leaves this pointer set and Begin sets it anew, so it does not tell whether the list
    // is open; ask IsClosed for that.
    CommandAllocator* Allocator() const { return allocator_; }

private:
    void Record(Command command);
    // Callers check first: it expects a non-null allocator and no recording under way, and it
    // overwrites allocator_ without releasing the old one.
    void Begin(CommandAllocator* allocator, ID3D12PipelineState* initial);
    // May be called again on a closed list. It leaves allocator_ set so that the queue can still
    // pin it.
    void End();

    D3D12_COMMAND_LIST_TYPE type_;
    // True while this list is counted in allocator_->openLists.
    bool open_ = false;
    CommandAllocator* allocator_ = nullptr;  // referenced while the list holds it
    // Kept after Close, so a closed list can be submitted more than once.
    std::vector<Command> commands_;

    // Draw state.
    PipelineState* pipeline_ = nullptr;
    // A draw only tests this for null; the signature's contents are not consulted.
    RootSignature* rootSignature_ = nullptr;
    // Null after a refused OMSetRenderTargets, which the next draw then reports.
    Resource* target_ = nullptr;
    // The format stored in the descriptor; a draw requires it to equal the pipeline's.
    DXGI_FORMAT targetView_ = DXGI_FORMAT_UNKNOWN;
    Resource* texture_ = nullptr;
    DXGI_FORMAT textureView_ = DXGI_FORMAT_UNKNOWN;
    // Any value is accepted, 0 included, hence the separate flag to tell whether it was set.
    uint32_t mode_ = 0;
    bool modeSet_ = false;
    bool viewportSet_ = false;
    bool scissorSet_ = false;
    D3D12_VIEWPORT viewport_{};
    D3D12_RECT scissor_{};
    D3D12_PRIMITIVE_TOPOLOGY topology_ = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
};

}  // namespace Gpu
