/*
 * Turns D3D12 calls into a vector of commands that the queue later copies and runs. Setters only
 * overwrite members, while copies, barriers, clears and draws go through Record, which refuses
 * them once the list is closed. A draw takes a snapshot of the gathered state, so the setters must
 * come before it, and the table and constant after the root signature. Begin and End bracket a
 * recording and keep the allocator's count of open lists; Close or the destructor calls End, and
 * Reset starts the next recording.
 */
#include "platform/gpu/command_list.h"

#include "platform/gpu/control.h"
#include "platform/gpu/descriptor_heap.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/resource.h"

namespace Gpu {

HRESULT CommandAllocator::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12CommandAllocator), &__uuidof(ID3D12Pageable), &__uuidof(ID3D12DeviceChild),
                        &__uuidof(ID3D12Object)},
                       out);
}

// Fails while a list still records through the allocator. A pinned allocator is reported, yet the
// call returns S_OK.
HRESULT CommandAllocator::Reset() {
    if (openLists.load() > 0) return E_FAIL;
    if (Pinned()) ReportFault("command allocator reset while work recorded through it has not finished");
    return S_OK;
}

// A new list is open at once, so it must be closed before its first Reset or submission. The
// allocator must not be null: Begin uses it unchecked.
CommandList::CommandList(ID3D12Device* device, D3D12_COMMAND_LIST_TYPE type, CommandAllocator* allocator,
                         ID3D12PipelineState* initial)
    : DeviceChild(device), type_(type) {
    Begin(allocator, initial);
}

CommandList::~CommandList() {
    // End comes first because it touches the allocator's counter, and the Release may destroy the
    // allocator.
    End();
    if (allocator_) allocator_->Release();
}

HRESULT CommandList::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12GraphicsCommandList), &__uuidof(ID3D12CommandList),
                        &__uuidof(ID3D12DeviceChild), &__uuidof(ID3D12Object)},
                       out);
}

void CommandList::Begin(CommandAllocator* allocator, ID3D12PipelineState* initial) {
    allocator->AddRef();
    ++allocator->openLists;
    allocator_ = allocator;
    open_ = true;
    commands_.clear();
    pipeline_ = static_cast<PipelineState*>(initial);
    rootSignature_ = nullptr;
    target_ = texture_ = nullptr;
    // Clearing the flags is enough: no draw reads the old mode, viewport or scissor until they are
    // set again.
    modeSet_ = viewportSet_ = scissorSet_ = false;
    topology_ = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
}

// The allocator stays referenced until the list is reset or destroyed: submitted work pins it.
void CommandList::End() {
    // Closing and then destroying a list comes here twice; the test lets the count fall once per
    // Begin.
    if (open_ && allocator_) --allocator_->openLists;
    open_ = false;
}

HRESULT CommandList::Close() {
    if (!open_) return E_FAIL;
    End();
    return S_OK;
}

HRESULT CommandList::Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* initial) {
    if (open_ || !allocator) return E_FAIL;
    auto* next = static_cast<CommandAllocator*>(allocator);
    if (next->openLists.load() > 0) return E_FAIL;
    // Begin references the next allocator before the previous one is released, so a reset onto the
    // same allocator cannot drop its last reference.
    CommandAllocator* previous = allocator_;
    Begin(next, initial);
    if (previous) previous->Release();
    return S_OK;
}

void CommandList::Record(Command command) {
    if (!open_) {
        ReportFault("command recorded into a closed command list");
        return;
    }
    commands_.push_back(std::move(command));
}

void CommandList::CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* dst, UINT x, UINT y, UINT z,
                                    const D3D12_TEXTURE_COPY_LOCATION* src, const D3D12_BOX* box) {
    auto* to = static_cast<Resource*>(dst->pResource);
    auto* from = static_cast<Resource*>(src->pResource);
    bool upload = dst->Type == D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX && src->Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    bool readback = dst->Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT && src->Type == D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    bool subresourceZero = (upload ? dst->SubresourceIndex : src->SubresourceIndex) == 0;
    // Once one direction is true, the two IsBuffer comparisons demand a buffer on the footprint
    // side and a texture on the index side: for an upload, `to` must not be a buffer and `from`
    // must be one.
    if ((!upload && !readback) || z != 0 || !subresourceZero || to->IsBuffer() == upload || from->IsBuffer() == readback) {
        ReportFault("copy between a buffer footprint and texture subresource 0 is all that is carried out");
        return;
    }
    TextureBufferCopy copy;
    copy.texture = upload ? to : from;
    copy.buffer = upload ? from : to;
    copy.footprint = upload ? src->PlacedFootprint : dst->PlacedFootprint;
    uint32_t width = upload ? copy.footprint.Footprint.Width : copy.texture->Width();
    uint32_t height = upload ? copy.footprint.Footprint.Height : copy.texture->Height();
    // Without a box an upload takes the whole footprint and a readback the whole texture:
    // uploading a 64 × 32 footprint gives {0, 0, 0, 64, 32, 1}.
    copy.box = box ? *box : D3D12_BOX{0, 0, 0, width, height, 1};
    copy.x = x;
    copy.y = y;
    if (upload) {
        Record(UploadCommand{copy});
    } else {
        Record(ReadbackCommand{copy});
    }
}

// Only the first viewport counts; a count of 0 unsets it, and the next draw is refused.
void CommandList::RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports) {
    viewportSet_ = count > 0;
    if (viewportSet_) viewport_ = viewports[0];
}

void CommandList::RSSetScissorRects(UINT count, const D3D12_RECT* rects) {
    scissorSet_ = count > 0;
    if (scissorSet_) scissor_ = rects[0];
}

void CommandList::SetPipelineState(ID3D12PipelineState* pipeline) { pipeline_ = static_cast<PipelineState*>(pipeline); }

// An unsupported barrier is skipped and the rest of the array is still recorded, one command each,
// in order.
void CommandList::ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) {
    for (UINT i = 0; i < count; ++i) {
        if (barriers[i].Type != D3D12_RESOURCE_BARRIER_TYPE_TRANSITION) {
            ReportFault("only transition barriers are carried out");
            continue;
        }
        const D3D12_RESOURCE_TRANSITION_BARRIER& t = barriers[i].Transition;
        Record(BarrierCommand{static_cast<Resource*>(t.pResource), t.StateBefore, t.StateAfter});
    }
}

// Nothing to do: a table handle is resolved by its address alone, without the bound heaps.
void CommandList::SetDescriptorHeaps(UINT, ID3D12DescriptorHeap* const*) {}

// Setting a signature drops the root arguments, even if it is the same one again, so the table and
// the constant must follow it.
void CommandList::SetGraphicsRootSignature(ID3D12RootSignature* signature) {
    rootSignature_ = static_cast<RootSignature*>(signature);
    texture_ = nullptr;
    modeSet_ = false;
}

// The descriptor is read here, not when the list runs, so rewriting it later leaves recorded draws
// unchanged. A refused call keeps the earlier texture.
void CommandList::SetGraphicsRootDescriptorTable(UINT parameter, D3D12_GPU_DESCRIPTOR_HANDLE base) {
    Descriptor* d = DescriptorAt(static_cast<SIZE_T>(base.ptr), "descriptor table");
    if (!d) return;
    if (parameter != 0 || d->type != D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV || !d->resource) {
        ReportFault("descriptor table at parameter " + std::to_string(parameter) + " holds no shader-resource view");
        return;
    }
    texture_ = d->resource;
    textureView_ = d->format;
}

void CommandList::SetGraphicsRoot32BitConstant(UINT parameter, UINT value, UINT offset) {
    if (parameter != 1 || offset != 0) {
        ReportFault("root constant at parameter " + std::to_string(parameter) + " offset " + std::to_string(offset));
        return;
    }
    mode_ = value;
    modeSet_ = true;
}

void CommandList::OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* targets, BOOL,
                                     const D3D12_CPU_DESCRIPTOR_HANDLE* depthStencil) {
    // Cleared first so that a refused call cannot leave draws going to the earlier target; the
    // next draw faults instead.
    target_ = nullptr;
    if (count != 1 || depthStencil) {
        ReportFault("one render target without depth is all that is drawn to");
        return;
    }
    Descriptor* d = DescriptorAt(targets[0].ptr, "render target");
    if (!d || d->type != D3D12_DESCRIPTOR_HEAP_TYPE_RTV || !d->resource) return;
    target_ = d->resource;
    targetView_ = d->format;
}

void CommandList::ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT color[4], UINT rectCount,
                                        const D3D12_RECT*) {
    Descriptor* d = DescriptorAt(view.ptr, "clear");
    if (!d || d->type != D3D12_DESCRIPTOR_HEAP_TYPE_RTV || !d->resource) return;
    if (rectCount != 0) ReportFault("clear of rectangles is not carried out; the whole view is cleared");
    ClearCommand clear{d->resource, d->format, {color[0], color[1], color[2], color[3]}};
    Record(clear);
}

void CommandList::DrawInstanced(UINT vertices, UINT instances, UINT firstVertex, UINT firstInstance) {
    const char* missing = !pipeline_ ? "pipeline"
                          : !rootSignature_ ? "root signature"
                          : !target_ ? "render target"
                          : !texture_ ? "descriptor table"
                          : !modeSet_ ? "root constant"
                          : !viewportSet_ ? "viewport"
                          : !scissorSet_ ? "scissor rectangle"
                          : topology_ != D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST ? "triangle list"
                          : nullptr;
    if (missing) {
        ReportFault(std::string("draw without its ") + missing);
        return;
    }
    if (vertices != 3 || instances != 1 || firstVertex != 0 || firstInstance != 0) {
        ReportFault("the overlay pipeline draws one triangle of vertices 0 to 2");
        return;
    }
    if (pipeline_->RenderTargetFormat() != targetView_) {
        ReportFault("draw into a view of format " + std::to_string(static_cast<int>(targetView_)) +
                    " with a pipeline for format " + std::to_string(static_cast<int>(pipeline_->RenderTargetFormat())));
        return;
    }
    // Copies the state, so later setters do not alter this draw, and the state stays in place for
    // another. The pipeline is not part of the command; it only serves the checks above.
    Record(DrawCommand{target_, targetView_, texture_, textureView_, viewport_, scissor_, mode_});
}

}  // namespace Gpu
