// The overlay's setup on a swap chain, its pipeline and the release of its objects.

#include <algorithm>
#include <string>

#include "platform/win/clock.h"
#include "platform/win/events.h"
#include "platform/win/memory.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/overlay/gpu.h"

namespace Overlay {
namespace {

// Counts failed searches for the queue, one per setup attempt; the 600th turns drawing off.
constexpr int32_t kMostDiscoveryFailures = 600;
// Must not be smaller than kMostBuffers, since every kept back buffer gets one view in this heap.
constexpr uint32_t kRtvDescriptors = 8;
constexpr uint32_t kMostBuffers = 8;
// When a release waits longer than this, the objects are put on the retired list instead of being
// released.
constexpr uint32_t kReleaseWaitMs = 2000;

// Vertex ids 0, 1 and 2 give the corners (-1,1), (3,1) and (-1,-3), one triangle that covers the
// screen with uv 0 to 1 on its visible part. Page colours are premultiplied by alpha, so mode 1
// divides by alpha before the sRGB curve and multiplies again after it; zero alpha skips the
// division.
constexpr char kShaderText[] = R"(Texture2D tex : register(t0);
SamplerState smp : register(s0);
cbuffer Mode : register(b0) { uint mode; };

void vs(uint id : SV_VertexID, out float4 pos : SV_Position, out float2 uv : TEXCOORD0) {
    uv = float2((id << 1) & 2, id & 2);
    pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1);
}

float3 SrgbToLinear(float3 s) {
    return s <= 0.04045 ? s / 12.92 : pow((s + 0.055) / 1.055, 2.4);
}

float4 ps(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    float4 c = tex.Sample(smp, uv);
    if (mode == 1) {
        float3 s = c.a > 0 ? c.rgb / c.a : 0;
        c.rgb = SrgbToLinear(s) * c.a * 2.5;
    }
    return c;
}
)";

// The view format of a back-buffer format: typeless formats get their typed view.
uint32_t ViewFormat(uint32_t format) {
    // The render target view and the pipeline both use the result, so they agree. Format 27 gives
    // 28, while 28 itself passes through unchanged.
    switch (format) {
        case 9: return 10;
        case 23: return 24;
        case 27: return 28;
        case 90: return 87;
        default: return format;
    }
}

// The swap chain's presenting queue, when the chain hides it in one of its pointer slots.
ID3D12CommandQueue* DiscoverQueue(IDXGISwapChain* chain) {
    Win::MEMORY_BASIC_INFORMATION info;
    if (!Win::VirtualQuery(chain, &info, sizeof info)) return nullptr;
    auto regionEnd = static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
    bool readable = info.State == Win::MEM_COMMIT && !(info.Protect & (Win::PAGE_NOACCESS | Win::PAGE_GUARD));
    // The scan below reads 512 slots of 8 bytes, exactly 0x1000, so that much memory from the
    // chain onward has to lie in one readable region.
    if (!readable || regionEnd < reinterpret_cast<const uint8_t*>(chain) + 0x1000) return nullptr;
    auto** slots = reinterpret_cast<void**>(chain);
    // Slot 0 is skipped because a COM object starts with its method table pointer.
    for (int slot = 1; slot < 512; ++slot) {
        for (auto& seen : SeenQueues()) {
            ID3D12CommandQueue* queue = seen.load();
            // Slot values are only compared with queues already seen executing lists, never
            // followed, so arbitrary data in a slot does no harm.
            if (!queue || slots[slot] != queue) continue;
            // Gives g.queue a reference of its own, as GetDevice would, which ReleaseDeviceObjects
            // later drops.
            queue->AddRef();
            WebUI::Log("overlay: present queue found inside the swap chain at +" + std::to_string(slot * 8));
            return queue;
        }
    }
    return nullptr;
}

// Device and queue of the chain; false (device released again) while the queue stays hidden.
bool TakeDeviceAndQueue(OverlayGpu& g, IDXGISwapChain* chain) {
    if (FAILED(chain->GetDevice(IID_PPV_ARGS(&g.device)))) return false;
    ID3D12CommandQueue* queue = nullptr;
    // The chain is asked for its queue first; the memory scan is the fallback.
    if (SUCCEEDED(chain->GetDevice(IID_PPV_ARGS(&queue)))) {
        g.queue = queue;
        return true;
    }
    g.queue = DiscoverQueue(chain);
    if (g.queue) return true;
    // Draw takes a held device after a failed setup as a final failure, so it must be given back
    // for a retry to happen.
    Drop(g.device);
    if (++Times().discoveryFailures < kMostDiscoveryFailures) return false;
    Trace("setup: swap chain has no queue, overlay off", nullptr);
    WebUI::Log("overlay: the swap chain does not give its command queue, drawing disabled");
    g.disabled = true;
    return false;
}

// Makes what ReleaseGpu leaves alone, so a resize or a hidden release does not need to compile the
// pipeline again. On failure the objects made so far stay in g until ReleaseDeviceObjects drops
// them.
bool MakeDeviceObjects(OverlayGpu& g, const DXGI_SWAP_CHAIN_DESC& desc) {
    Trace("setup queue", g.queue);
    g.rtvFormat = ViewFormat(desc.BufferDesc.Format);
    // A float back buffer holds linear light, so the shader has to convert the page's sRGB
    // colours.
    g.mode = g.rtvFormat == DXGI_FORMAT_R16G16B16A16_FLOAT ? 1 : 0;
    D3D12_DESCRIPTOR_HEAP_DESC srv = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                      D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    D3D12_DESCRIPTOR_HEAP_DESC rtv = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, kRtvDescriptors, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    if (FAILED(g.device->CreateDescriptorHeap(&srv, IID_PPV_ARGS(&g.srvHeap)))) return false;
    if (FAILED(g.device->CreateDescriptorHeap(&rtv, IID_PPV_ARGS(&g.rtvHeap)))) return false;
    // The fence starts at 0, as do fenceCounter and the slots' values, so the first wait on each
    // slot passes at once.
    if (FAILED(g.device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&g.fence)))) return false;
    g.rtvIncrement = g.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    // The event resets itself, so each signal ends one wait.
    g.fenceEvent = Win::CreateEventW(nullptr, false, false, nullptr);
    if (!g.fenceEvent) return false;
    for (FrameSlot& slot : g.ring) {
        if (FAILED(g.device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&slot.allocator))))
            return false;
    }
    if (FAILED(g.device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, g.ring[0].allocator, nullptr,
                                           IID_PPV_ARGS(&g.commandList))))
        return false;
    // A command list is created open, but DrawPage begins with Reset, which needs it closed.
    g.commandList->Close();
    Trace("setup pipeline", nullptr);
    if (!CreatePipeline()) return false;
    WebUI::Log("overlay on swap chain, format " + std::to_string(desc.BufferDesc.Format) + ", buffers " +
               std::to_string(desc.BufferCount));
    return true;
}

bool MakeChainObjects(OverlayGpu& g, IDXGISwapChain3* chain, const DXGI_SWAP_CHAIN_DESC& desc) {
    // Buffers left by an attempt that stopped partway would shift the indices of the new ones.
    for (ID3D12Resource*& buffer : g.backBuffers) Drop(buffer);
    g.backBuffers.clear();
    g.swapChain = chain;
    g.width = desc.BufferDesc.Width;
    g.height = desc.BufferDesc.Height;
    // A chain with 10 buffers keeps 8 here; DrawPage draws nothing on frames whose index is 8 or
    // 9.
    g.bufferCount = std::min(desc.BufferCount, kMostBuffers);
    D3D12_CPU_DESCRIPTOR_HANDLE rtv = g.rtvHeap->GetCPUDescriptorHandleForHeapStart();
    D3D12_RENDER_TARGET_VIEW_DESC view = {};
    view.Format = static_cast<DXGI_FORMAT>(g.rtvFormat);
    view.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
    for (uint32_t i = 0; i < g.bufferCount; ++i) {
        ID3D12Resource* buffer = nullptr;
        if (FAILED(chain->GetBuffer(i, IID_PPV_ARGS(&buffer)))) return false;
        g.backBuffers.push_back(buffer);
        g.device->CreateRenderTargetView(buffer, &view, {rtv.ptr + SIZE_T{i} * g.rtvIncrement});
    }
    Trace("setup texture", nullptr);
    CD3DX12_HEAP_PROPERTIES defaultHeap(D3D12_HEAP_TYPE_DEFAULT);
    auto textureDesc = CD3DX12_RESOURCE_DESC::Tex2D(DXGI_FORMAT_B8G8R8A8_UNORM, g.width, g.height, 1, 1);
    if (FAILED(g.device->CreateCommittedResource(&defaultHeap, D3D12_HEAP_FLAG_NONE, &textureDesc,
                                                 D3D12_RESOURCE_STATE_COPY_DEST, nullptr, IID_PPV_ARGS(&g.texture))))
        return false;
    // Has to match the state given at creation, or the first upload would record a wrong barrier.
    g.textureState = D3D12_RESOURCE_STATE_COPY_DEST;
    g.hasContent = false;
    D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
    srv.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    srv.Texture2D.MipLevels = 1;
    g.device->CreateShaderResourceView(g.texture, &srv, g.srvHeap->GetCPUDescriptorHandleForHeapStart());
    // D3D12 wants texture rows in a buffer aligned to 256 bytes. A width of 1366 needs 5464 bytes
    // and gets 5632; 1920 needs 7680 and stays at that.
    g.uploadPitch = (g.width * 4 + 255) / 256 * 256;
    CD3DX12_HEAP_PROPERTIES uploadHeap(D3D12_HEAP_TYPE_UPLOAD);
    auto uploadDesc = CD3DX12_RESOURCE_DESC::Buffer(UINT64{g.uploadPitch} * g.height);
    // Each slot has its own buffer, so the CPU can write one while the GPU still reads another.
    for (FrameSlot& slot : g.ring) {
        if (FAILED(g.device->CreateCommittedResource(&uploadHeap, D3D12_HEAP_FLAG_NONE, &uploadDesc,
                                                     D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                                     IID_PPV_ARGS(&slot.upload))))
            return false;
        // The empty range says the CPU will not read the buffer. The mapping then stays open until
        // ReleaseGpu, so CopyDirtyRows can write without mapping again.
        D3D12_RANGE none = {0, 0};
        void* mapped = nullptr;
        if (FAILED(slot.upload->Map(0, &none, &mapped))) return false;
        slot.mapped = static_cast<uint8_t*>(mapped);
    }
    return true;
}

// Expects the chain's objects to be released already: ReleaseGpu needs the queue and fence that
// are dropped here.
void ReleaseDeviceObjects(OverlayGpu& g) {
    FreeRetired();
    // What the fence never let go of stays alive: the work that uses it may still run.
    g.retired.clear();
    // A wait that timed out leaves the event with the fence until the value is reached.
    if (g.fenceEvent && g.fence->GetCompletedValue() >= g.fenceCounter) Win::CloseHandle(g.fenceEvent);
    g.fenceEvent = nullptr;
    Drop(g.fence);
    Drop(g.commandList);
    for (FrameSlot& slot : g.ring) {
        Drop(slot.allocator);
        // The next fence starts again at 0, so an old value such as 500 would make DrawPage wait
        // for a frame that was never submitted.
        slot.fenceValue = 0;
    }
    Drop(g.pipeline);
    Drop(g.rootSignature);
    Drop(g.rtvHeap);
    Drop(g.srvHeap);
    Drop(g.queue);
    Drop(g.device);
    g.fenceCounter = 0;
}

}  // namespace

// Builds the per-device objects only when none are held, then the per-chain ones. A false result
// may leave part of them in place, and Draw decides from g.device whether to try again.
bool Setup(IDXGISwapChain* swapChain) {
    OverlayGpu& g = Gpu();
    Trace("setup begin", swapChain);
    IDXGISwapChain3* chain = nullptr;
    if (FAILED(swapChain->QueryInterface(IID_PPV_ARGS(&chain)))) return false;
    chain->Release();  // the chain is followed, not owned
    DXGI_SWAP_CHAIN_DESC desc;
    if (FAILED(chain->GetDesc(&desc))) return false;
    // A chain of another device gets per-device objects of its own.
    ID3D12Device* chainDevice = nullptr;
    if (g.device && SUCCEEDED(chain->GetDevice(IID_PPV_ARGS(&chainDevice)))) {
        bool same = chainDevice == g.device;
        // GetDevice added a reference that was needed for the comparison alone.
        chainDevice->Release();
        if (!same) ReleaseDeviceObjects(g);
    }
    // After a resize or a hidden release the device is still held, so the queue search and the
    // pipeline are skipped.
    if (!g.device) {
        if (!TakeDeviceAndQueue(g, chain)) return false;
        if (!MakeDeviceObjects(g, desc)) return false;
    }
    if (!MakeChainObjects(g, chain, desc)) return false;
    // Set last, so the flag promises that all the objects exist.
    g.setUp = true;
    Trace("setup done", nullptr);
    // The page has to render at the buffer's size, because CopyDirtyRows accepts no other.
    WebUI::SetViewSize(g.width, g.height);
    return true;
}

// Needs g.device and g.rtvFormat, so MakeDeviceObjects calls it after setting both.
bool CreatePipeline() {
    OverlayGpu& g = Gpu();
    ID3DBlob* vs = nullptr;
    ID3DBlob* ps = nullptr;
    ID3DBlob* errors = nullptr;
    auto compile = [&](const char* entry, const char* target, ID3DBlob** code) {
        // The length leaves out the string's closing zero byte.
        HRESULT hr = D3DCompile(kShaderText, sizeof kShaderText - 1, "webui", nullptr, nullptr, entry, target,
                                D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, code, &errors);
        if (SUCCEEDED(hr)) return true;
        std::string message = errors ? std::string(static_cast<const char*>(errors->GetBufferPointer()),
                                                   errors->GetBufferSize())
                                     : "?";
        WebUI::Log("shader: " + message);
        Drop(errors);
        return false;
    };
    bool ok = compile("vs", "vs_5_0", &vs) && compile("ps", "ps_5_0", &ps);
    if (ok) {
        // Range, constant and sampler all use register 0, matching t0, b0 and s0 in the shader.
        // Their order in params gives the root indices 0 and 1 used by RecordDraw.
        CD3DX12_DESCRIPTOR_RANGE range(D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, 0);
        CD3DX12_ROOT_PARAMETER params[2];
        params[0].InitAsDescriptorTable(1, &range, D3D12_SHADER_VISIBILITY_PIXEL);
        params[1].InitAsConstants(1, 0, 0, D3D12_SHADER_VISIBILITY_PIXEL);
        // The texture is as large as the back buffer, so point sampling copies each page pixel
        // exactly.
        CD3DX12_STATIC_SAMPLER_DESC sampler(0, D3D12_FILTER_MIN_MAG_MIP_POINT, D3D12_TEXTURE_ADDRESS_MODE_CLAMP,
                                            D3D12_TEXTURE_ADDRESS_MODE_CLAMP, D3D12_TEXTURE_ADDRESS_MODE_CLAMP, 0, 0,
                                            D3D12_COMPARISON_FUNC_NEVER, D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK,
                                            0, D3D12_FLOAT32_MAX, D3D12_SHADER_VISIBILITY_PIXEL);
        CD3DX12_ROOT_SIGNATURE_DESC rootDesc(2, params, 1, &sampler);
        ID3DBlob* blob = nullptr;
        ok = SUCCEEDED(D3D12SerializeRootSignature(&rootDesc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, &errors)) &&
             SUCCEEDED(g.device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                                     IID_PPV_ARGS(&g.rootSignature)));
        Drop(blob);
        Drop(errors);
        if (!ok) WebUI::Log("root signature failed");
    }
    if (ok) {
        D3D12_GRAPHICS_PIPELINE_STATE_DESC d = {};
        d.pRootSignature = g.rootSignature;
        d.VS = {vs->GetBufferPointer(), vs->GetBufferSize()};
        d.PS = {ps->GetBufferPointer(), ps->GetBufferSize()};
        d.BlendState = CD3DX12_BLEND_DESC(D3D12_DEFAULT);
        D3D12_RENDER_TARGET_BLEND_DESC& b = d.BlendState.RenderTarget[0];
        b.BlendEnable = TRUE;
        // Premultiplied colours are added as they are. A page value of 0.3 with alpha 0.5 over 0.8
        // gives 0.3 + 0.8 * 0.5 = 0.7.
        b.SrcBlend = b.SrcBlendAlpha = D3D12_BLEND_ONE;
        b.DestBlend = b.DestBlendAlpha = D3D12_BLEND_INV_SRC_ALPHA;
        b.BlendOp = b.BlendOpAlpha = D3D12_BLEND_OP_ADD;
        d.SampleMask = UINT_MAX;
        d.RasterizerState = CD3DX12_RASTERIZER_DESC(D3D12_DEFAULT);
        d.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
        d.DepthStencilState.DepthEnable = FALSE;
        d.DepthStencilState.StencilEnable = FALSE;
        d.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        d.NumRenderTargets = 1;
        // Must equal the format of the views made in MakeChainObjects, since the draw writes
        // through them.
        d.RTVFormats[0] = static_cast<DXGI_FORMAT>(g.rtvFormat);
        d.SampleDesc = {1, 0};
        ok = SUCCEEDED(g.device->CreateGraphicsPipelineState(&d, IID_PPV_ARGS(&g.pipeline)));
        if (!ok) WebUI::Log("pipeline failed");
    }
    Drop(vs);
    Drop(ps);
    return ok;
}

// Waits for the work that uses the per-chain objects, then lets go of them. Objects whose wait
// timed out are kept until their fence passes (FreeRetired), not released under running work.
void ReleaseGpu(bool waitOwnFrames) {
    OverlayGpu& g = Gpu();
    if (!waitOwnFrames) {
        // A fresh signal comes after everything already submitted to the queue, the game's own
        // work on the back buffers included. Without it the wait covers only the overlay's last
        // frame.
        ++g.fenceCounter;
        g.queue->Signal(g.fence, g.fenceCounter);
    }
    bool done = WaitForFence(g, g.fenceCounter, kReleaseWaitMs);
    // One fence value stands for all objects of this release, since they become free together.
    Retired later{g.fenceCounter, {}};
    auto let = [&](IUnknown* object) {
        if (!object) return;
        if (done) {
            object->Release();
        } else {
            later.objects.push_back(object);
        }
    };
    for (ID3D12Resource* buffer : g.backBuffers) let(buffer);
    g.backBuffers.clear();
    let(g.texture);
    g.texture = nullptr;
    for (FrameSlot& slot : g.ring) {
        // The CPU is finished with the buffer either way, so it is unmapped now even when its
        // release is put off.
        if (slot.upload) slot.upload->Unmap(0, nullptr);
        let(slot.upload);
        slot.upload = nullptr;
        slot.mapped = nullptr;
    }
    if (!later.objects.empty()) g.retired.push_back(std::move(later));
    // The swap chain, width, device and queue stay: Draw and CaptureHidden use them to recognise
    // and serve a chain released while hidden.
    g.setUp = false;
}

// An event signal left by a wait that timed out earlier must not end this wait early, so the
// fence itself is checked after each wake.
bool WaitForFence(OverlayGpu& g, UINT64 value, uint32_t milliseconds) {
    uint64_t deadline = Win::GetTickCount64() + milliseconds;
    for (;;) {
        // Checked before the clock, so a value already reached succeeds even with a timeout of 0.
        if (g.fence->GetCompletedValue() >= value) return true;
        uint64_t now = Win::GetTickCount64();
        if (now >= deadline) return false;
        g.fence->SetEventOnCompletion(value, g.fenceEvent);
        // Waits only for the time left, so repeated early wakes cannot stretch the total.
        Win::WaitForSingleObject(g.fenceEvent, static_cast<uint32_t>(deadline - now));
    }
}

void FreeRetired() {
    OverlayGpu& g = Gpu();
    // There is no fence before the first setup or after ReleaseDeviceObjects.
    if (!g.fence) return;
    UINT64 completed = g.fence->GetCompletedValue();
    std::erase_if(g.retired, [&](Retired& r) {
        // With the fence at 11, objects retired at 12 stay; once it reaches 12 they are released.
        if (r.fenceValue > completed) return false;
        for (IUnknown* object : r.objects) object->Release();
        return true;
    });
}

void ReleaseEverything() {
    OverlayGpu& g = Gpu();
    // Blocks until a draw in progress has finished, so nothing is released under it.
    std::lock_guard lock(g.lock);
    // The order matters, because this wait uses the fence and queue that the next step drops.
    if (g.setUp) ReleaseGpu(false);
    if (g.device) ReleaseDeviceObjects(g);
    g.swapChain = nullptr;
}

void ResetForTesting() {
    // Has to come before the lock below, since it takes g.lock itself.
    ReleaseEverything();
    OverlayGpu& g = Gpu();
    std::lock_guard lock(g.lock);
    // A width of 0 makes Draw treat the next present as a first setup, even with the page hidden.
    g.width = g.height = 0;
    g.ringIndex = 0;
    g.disabled = false;
    g.hiddenReleaseMs = 60000;
    Timing& t = Times();
    t.lastPresentMs = t.lastVisibleMs = 0;
    t.ignoredPresents = t.setupAttempts = 0;
    t.discoveryFailures = 0;
    t.deviceRemovedReported = false;
    t.waitForQueue = t.neverDraw = false;
    // The entries hold no references, so a queue kept from an earlier run could already be gone.
    for (auto& queue : SeenQueues()) queue = nullptr;
}

}  // namespace Overlay
