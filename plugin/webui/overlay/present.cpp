// The overlay's detours and its drawing on the game's render thread.

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/events.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/shared_frame.h"
#include "plugin/webui/overlay/gpu.h"
#include "plugin/webui/shared/boot_log.h"
#include "plugin/webui/shots/capture.h"

namespace Overlay {
namespace {

// Presents on a second swap chain are ignored until the followed chain has been silent this long;
// after that Draw moves over.
constexpr uint64_t kFollowedChainQuietMs = 2000;
constexpr uint32_t kSlotWaitMs = 100;
// Set while this thread draws or runs an original present, so a present nested inside either one
// is passed on without drawing again.
thread_local bool reentered = false;

// Counts a detour as running for RemoveHooks' wait.
struct InFlight {
    InFlight() { ++Times().inFlight; }
    // The count drops before the wake, so a waiter that checks it again sees the new value.
    ~InFlight() {
        --Times().inFlight;
        Win::WakeClockWaiters();
    }
};

void Submit(OverlayGpu& g) {
    ID3D12CommandList* lists[] = {g.commandList};
    // With the hook in place the original is called directly, which keeps the overlay's own list
    // out of ExecuteCommandListsDetour.
    if (HookState().executeOriginal) {
        HookState().executeOriginal(g.queue, 1, lists);
    } else {
        g.queue->ExecuteCommandLists(1, lists);
    }
}

void TextureBarrier(OverlayGpu& g, uint32_t before, uint32_t after) {
    auto b = CD3DX12_RESOURCE_BARRIER::Transition(g.texture, static_cast<D3D12_RESOURCE_STATES>(before),
                                                  static_cast<D3D12_RESOURCE_STATES>(after));
    g.commandList->ResourceBarrier(1, &b);
    // The state is tracked as commands are recorded, not as they run; RecordUpload reads it to
    // choose the next barrier.
    g.textureState = after;
}

// Copies the page's dirty rows into the slot's upload buffer; the box copied, or an empty one.
D3D12_BOX CopyDirtyRows(OverlayGpu& g, FrameSlot& slot) {
    WebUI::SharedFrame& frame = WebUI::GetSharedFrame();
    std::lock_guard lock(frame.mutex);
    // A frame of another size stays dirty and is not copied, because its rows would not fit the
    // upload buffer's layout.
    if (!frame.dirty || frame.width != g.width || frame.height != g.height) return {};
    D3D12_BOX box = {static_cast<UINT>(frame.x0), static_cast<UINT>(frame.y0), 0, static_cast<UINT>(frame.x1),
                     static_cast<UINT>(frame.y1), 1};
    // Cleared under the frame's lock and before the empty check, so an empty rectangle counts as
    // consumed too.
    frame.dirty = false;
    if (box.left >= box.right || box.top >= box.bottom) return {};
    size_t rowBytes = size_t{box.right - box.left} * 4;
    for (UINT y = box.top; y < box.bottom; ++y) {
        // Rows keep their place but change stride: the page is tightly packed, the upload buffer
        // padded to uploadPitch. With width 100 and pitch 512, row 2 from column 3 goes from byte
        // 812 to byte 1036.
        std::memcpy(slot.mapped + size_t{y} * g.uploadPitch + size_t{box.left} * 4,
                    frame.pixels.data() + (size_t{y} * frame.width + box.left) * 4, rowBytes);
    }
    return box;
}

void RecordUpload(OverlayGpu& g, FrameSlot& slot, const D3D12_BOX& box) {
    // A new texture already starts in COPY_DEST, and a transition must change the state. Later
    // uploads find it in the shader state left by the previous one.
    if (g.textureState != D3D12_RESOURCE_STATE_COPY_DEST)
        TextureBarrier(g, g.textureState, D3D12_RESOURCE_STATE_COPY_DEST);
    D3D12_TEXTURE_COPY_LOCATION dst = {g.texture, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    dst.SubresourceIndex = 0;
    D3D12_TEXTURE_COPY_LOCATION src = {slot.upload, D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    // The footprint describes the whole upload buffer; the box then picks the dirty part, which
    // lands at the same left and top in the texture.
    src.PlacedFootprint = {0, {DXGI_FORMAT_B8G8R8A8_UNORM, g.width, g.height, 1, g.uploadPitch}};
    g.commandList->CopyTextureRegion(&dst, box.left, box.top, 0, &src, &box);
    TextureBarrier(g, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    // Until the first upload the texture holds no page pixels, so DrawPage skips RecordDraw while
    // this is false.
    g.hasContent = true;
}

void RecordDraw(OverlayGpu& g, UINT index) {
    ID3D12Resource* buffer = g.backBuffers[index];
    // The game hands the buffer over ready to present, so it has to be back in the PRESENT state
    // when the list ends.
    auto toTarget = CD3DX12_RESOURCE_BARRIER::Transition(buffer, D3D12_RESOURCE_STATE_PRESENT,
                                                         D3D12_RESOURCE_STATE_RENDER_TARGET);
    g.commandList->ResourceBarrier(1, &toTarget);
    D3D12_CPU_DESCRIPTOR_HANDLE rtv = g.rtvHeap->GetCPUDescriptorHandleForHeapStart();
    // MakeChainObjects wrote the views in buffer order, so the buffer index also selects the
    // descriptor.
    rtv.ptr += SIZE_T{index} * g.rtvIncrement;
    g.commandList->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    D3D12_VIEWPORT viewport = {0, 0, static_cast<float>(g.width), static_cast<float>(g.height), 0, 1};
    D3D12_RECT scissor = {0, 0, static_cast<LONG>(g.width), static_cast<LONG>(g.height)};
    g.commandList->RSSetViewports(1, &viewport);
    g.commandList->RSSetScissorRects(1, &scissor);
    ID3D12DescriptorHeap* heaps[] = {g.srvHeap};
    // The heap has to be bound before the descriptor table that points into it.
    g.commandList->SetDescriptorHeaps(1, heaps);
    g.commandList->SetGraphicsRootSignature(g.rootSignature);
    g.commandList->SetGraphicsRootDescriptorTable(0, g.srvHeap->GetGPUDescriptorHandleForHeapStart());
    g.commandList->SetGraphicsRoot32BitConstant(1, g.mode, 0);
    g.commandList->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // No vertex buffer is bound: the vertex shader makes one triangle covering the whole viewport
    // from the three vertex ids.
    g.commandList->DrawInstanced(3, 1, 0, 0);
    auto back = CD3DX12_RESOURCE_BARRIER::Transition(buffer, D3D12_RESOURCE_STATE_RENDER_TARGET,
                                                     D3D12_RESOURCE_STATE_PRESENT);
    g.commandList->ResourceBarrier(1, &back);
}

void Capture(OverlayGpu& g) {
    UINT index = g.swapChain->GetCurrentBackBufferIndex();
    // The buffer list is capped at kMostBuffers, so the current index can lie beyond it.
    if (index >= g.backBuffers.size()) return;
    Shots::Capture(g.device, g.queue, g.backBuffers[index], HookState().executeOriginal);
}

// The page over the frame, with the screenshot before or after it.
void DrawPage(OverlayGpu& g, IDXGISwapChain* chain) {
    if (!WebUI::IsVisible() || Times().neverDraw) {
        CaptureHidden(chain);
        return;
    }
    // A shot without the overlay has to be queued before the page's commands; one with it follows
    // after Submit.
    if (Shots::LeavesOverlayOut()) Capture(g);
    Trace("draw record", nullptr);
    FrameSlot& slot = g.ring[g.ringIndex];
    // The GPU may still be using this slot's allocator and upload buffer from its last turn. On a
    // timeout the frame is skipped before the dirty flag is touched, so the page's changes wait
    // for a later draw.
    if (!WaitForFence(g, slot.fenceValue, kSlotWaitMs)) return;
    slot.allocator->Reset();
    g.commandList->Reset(slot.allocator, g.pipeline);
    D3D12_BOX box = CopyDirtyRows(g, slot);
    // With nothing new to upload, the texture keeps its last content and is drawn again.
    if (box.right > box.left) RecordUpload(g, slot, box);
    UINT index = g.swapChain->GetCurrentBackBufferIndex();
    if (g.hasContent && index < g.backBuffers.size()) RecordDraw(g, index);
    g.commandList->Close();
    Trace("draw execute", g.queue);
    Submit(g);
    // The signal is queued behind the list, so once the fence reaches this value the slot can be
    // reused.
    slot.fenceValue = ++g.fenceCounter;
    g.queue->Signal(g.fence, g.fenceCounter);
    Trace("draw done", nullptr);
    g.ringIndex = (g.ringIndex + 1) % g.ring.size();
    if (!Shots::LeavesOverlayOut() && g.setUp) Capture(g);
}

void OnPresent(IDXGISwapChain* chain, UINT flags) {
    // A test present shows no frame, so there is nothing to draw on.
    if (reentered || (flags & DXGI_PRESENT_TEST)) return;
    reentered = true;
    OverlayGpu& g = Gpu();
    // The game's present must not stall behind a resize or release on another thread; if the lock
    // is taken, this frame goes without the overlay.
    std::unique_lock lock(g.lock, std::try_to_lock);
    if (lock.owns_lock()) {
        try {
            Draw(chain);
        } catch (...) {
            g.disabled = true;  // an exception inside drawing turns the overlay off for good
        }
    }
    reentered = false;
}

// Runs an original present with the flag raised, in case it enters the other detour. The previous
// value is restored instead of false, so a nested call leaves the outer one's flag raised.
template <class Call>
HRESULT PassOn(Call call) {
    bool previous = reentered;
    reentered = true;
    HRESULT hr = call();
    reentered = previous;
    return hr;
}

}  // namespace

// Decides on each present whether to ignore it, release, set up or draw. OnPresent calls it with
// g.lock held.
void Draw(IDXGISwapChain* chain) {
    OverlayGpu& g = Gpu();
    Timing& t = Times();
    if (g.disabled) return;
    uint64_t now = Win::GetTickCount64();
    FreeRetired();
    bool followed = chain == g.swapChain;
    if (g.setUp && !followed) {
        // If the followed chain last presented at 10000, another chain is ignored at 11500 and
        // taken over at 12000.
        if (now - t.lastPresentMs < kFollowedChainQuietMs) {
            ++t.ignoredPresents;
            if (t.ignoredPresents == 1 || t.ignoredPresents % 10000 == 0)
                WebUI::Log("overlay: present on another swap chain ignored (" + std::to_string(t.ignoredPresents) + ")");
            return;
        }
        WebUI::Log("overlay: moving to another swap chain");
    }
    if (followed) t.lastPresentMs = now;
    if (WebUI::IsVisible()) {
        t.lastVisibleMs = now;
    } else {
        if (g.setUp && followed && now - t.lastVisibleMs > g.hiddenReleaseMs) {
            // With waitForQueue set, the release waits for everything on the queue; otherwise just
            // for the overlay's own frames.
            ReleaseGpu(!t.waitForQueue);
            WebUI::Log("overlay: hidden, GPU resources released");
        }
        // ReleaseGpu leaves the width in place, so a width without a setup means the objects were
        // released earlier. They are rebuilt once the page is visible; the very first setup runs
        // even while it is hidden.
        if (!g.setUp && g.width > 0) {
            CaptureHidden(chain);
            return;
        }
    }
    // The old chain's buffers go before Setup fills the same fields for the new chain.
    if (g.setUp && !followed) ReleaseGpu(false);
    if (!g.setUp) {
        ++t.setupAttempts;
        if (t.setupAttempts % 20 == 0) WebUI::Log("overlay: setup #" + std::to_string(t.setupAttempts));
        // Starts the quiet period for the chain about to be followed, which had no time of its own
        // yet.
        t.lastPresentMs = now;
        if (!Setup(chain)) {
            // TakeDeviceAndQueue gives the device back while the queue is not found, so later
            // presents try again. A failure with the device still held is final.
            if (g.device && !g.setUp) {
                WebUI::Log("overlay setup failed, drawing disabled");
                g.disabled = true;
            }
            return;
        }
    }
    DrawPage(g, chain);
}

// The bare frame for a due screenshot. After the hidden release the chain's objects are gone,
// but device and queue stay: the current back buffer is borrowed for the copy.
void CaptureHidden(IDXGISwapChain* chain) {
    OverlayGpu& g = Gpu();
    if (g.setUp) {
        Capture(g);
        return;
    }
    // The kept queue belongs to the followed chain, so no other chain's buffer is copied with it.
    if (!g.device || !g.queue || chain != g.swapChain) return;
    UINT index = g.swapChain->GetCurrentBackBufferIndex();
    ID3D12Resource* buffer = nullptr;
    if (FAILED(g.swapChain->GetBuffer(index, IID_PPV_ARGS(&buffer)))) return;
    Shots::Capture(g.device, g.queue, buffer, HookState().executeOriginal);
    // GetBuffer added a reference, and one left behind would make a later ResizeBuffers fail.
    buffer->Release();
}

// Draws first, so the overlay's commands are queued ahead of the present that shows them. The
// in-flight count spans the original call too.
HRESULT PresentDetour(IDXGISwapChain* chain, UINT sync, UINT flags) {
    InFlight running;
    Trace("present", chain);
    OnPresent(chain, flags);
    Trace("present original", nullptr);
    HRESULT hr = PassOn([&] { return HookState().presentOriginal(chain, sync, flags); });
    ReportDeviceRemoved(hr, "Present");
    return hr;
}

HRESULT Present1Detour(IDXGISwapChain1* chain, UINT sync, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters) {
    InFlight running;
    Trace("present1", chain);
    OnPresent(chain, flags);
    Trace("present1 original", nullptr);
    HRESULT hr = PassOn([&] { return HookState().present1Original(chain, sync, flags, parameters); });
    ReportDeviceRemoved(hr, "Present1");
    return hr;
}

HRESULT ResizeBuffersDetour(IDXGISwapChain* chain, UINT count, UINT width, UINT height, DXGI_FORMAT format,
                            UINT flags) {
    InFlight running;
    OverlayGpu& g = Gpu();
    {
        std::lock_guard lock(g.lock);
        // DXGI refuses to resize while back buffers are referenced. A later present sets up again
        // at the new size.
        if (chain == g.swapChain && g.setUp) ReleaseGpu(false);
    }
    Trace("resize", chain);
    return HookState().resizeOriginal(chain, count, width, height, format, flags);
}

// Notes each direct queue it has room for, so DiscoverQueue can recognise it later, and passes the
// lists on unchanged.
void ExecuteCommandListsDetour(ID3D12CommandQueue* queue, UINT count, ID3D12CommandList* const* lists) {
    InFlight running;
    if (queue->GetDesc().Type == D3D12_COMMAND_LIST_TYPE_DIRECT) {
        for (auto& entry : SeenQueues()) {
            ID3D12CommandQueue* held = entry.load();
            if (held == queue) break;
            if (held) continue;
            ID3D12CommandQueue* empty = nullptr;
            // Another thread may fill the entry first; the failed exchange then leaves its queue
            // in "empty". If it is the same queue the search ends, otherwise the next entry is
            // tried.
            if (entry.compare_exchange_strong(empty, queue) || empty == queue) break;
        }
    }
    HookState().executeOriginal(queue, count, lists);
}

namespace {

// An HRESULT as its 32 bits, however wide the platform's long is.
unsigned long Hex32(HRESULT hr) { return static_cast<uint32_t>(hr); }

}  // namespace

void ReportDeviceRemoved(HRESULT hr, const char* where) {
    if (hr != DXGI_ERROR_DEVICE_REMOVED && hr != DXGI_ERROR_DEVICE_RESET) return;
    // The exchange lets a single caller through, even when several threads see the error at once.
    if (Times().deviceRemovedReported.exchange(true)) return;
    OverlayGpu& g = Gpu();
    HRESULT reason = g.device ? g.device->GetDeviceRemovedReason() : 0;
    char line[200];
    std::snprintf(line, sizeof line, "overlay: device removed after %s, hr %08lx reason %08lx, visible %d ready %d frame %u",
                  where, Hex32(hr), Hex32(reason), WebUI::IsVisible() ? 1 : 0,
                  g.setUp ? 1 : 0, g.ringIndex);
    WebUI::BootLog(line);
    WebUI::Log(line);
}

void Trace(const char* step, const void* pointer) {
    // fetch_sub returns the old value, so a budget of 2 writes two lines and then goes silent.
    if (Times().traceBudget.fetch_sub(1) <= 0) return;
    char line[160];
    std::snprintf(line, sizeof line, "overlay[%lu] %s %p",
                  static_cast<unsigned long>(std::hash<std::thread::id>{}(std::this_thread::get_id())), step, pointer);
    WebUI::BootLog(line);
}

}  // namespace Overlay
