/*
 * Clears and presents back buffers on a thread of its own, paced by two counters under one mutex:
 * Frame raises due_, and Run copies it, renders with the lock released, then publishes the number
 * in done_. Start creates the device objects, installs the present observer if a dump is
 * configured, and launches the thread last. Pictures are written from that observer, not from
 * Render. Stop joins the thread before it releases the objects, because Render uses them without a
 * lock.
 */
#include "tools/gamehost/render_thread.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/d3d12.h"
#include "platform/gpu/formats.h"
#include "tools/gamehost/loader_log.h"

namespace GameHost {
namespace {

// Sizes the swap chain, the view heap and the allocator list alike, so one back-buffer index
// selects the matching entry in each.
constexpr UINT kBackBuffers = 3;

// Lock-free, so that a signal handler may set it.
std::atomic<bool> dumpAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The render-target view format of a back-buffer format.
DXGI_FORMAT TargetFormat(uint32_t format) {
    // A render-target view needs a typed format, so these typeless ones map to a typed member of
    // their family. Anything else passes through unchanged, as the default setting 87 does.
    switch (format) {
        case DXGI_FORMAT_R16G16B16A16_TYPELESS: return DXGI_FORMAT_R16G16B16A16_FLOAT;
        case DXGI_FORMAT_R10G10B10A2_TYPELESS: return DXGI_FORMAT_R10G10B10A2_UNORM;
        case DXGI_FORMAT_R8G8B8A8_TYPELESS: return DXGI_FORMAT_R8G8B8A8_UNORM;
        case DXGI_FORMAT_B8G8R8A8_TYPELESS: return DXGI_FORMAT_B8G8R8A8_UNORM;
        default: return static_cast<DXGI_FORMAT>(format);
    }
}

// Skips a null pointer and nulls the one it releases, so cleanup can run over objects that were
// not created.
template <class T>
void Drop(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The picture as 8-bit RGB: each channel as its view reads it, clamped to 0..1.
bool WritePpm(const Gpu::PresentedImage& image, const std::string& path) {
    DXGI_FORMAT view = TargetFormat(image.format);
    uint32_t texel = Gpu::TexelBytes(image.format);
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t{image.width} * image.height * 3);
    // Reads the bytes as one unbroken run of texels, so rows must follow each other without
    // padding; a tail shorter than a texel is dropped.
    for (size_t i = 0; i + texel <= image.bytes.size(); i += texel) {
        Gpu::Color c = Gpu::LoadTexel(&image.bytes[i], view);
        // Rounds to nearest after clamping: 0.5 gives 127.5 and is stored as 128, while 1.7
        // becomes 1.0 and is stored as 255. Alpha is left out.
        for (float channel : {c.r, c.g, c.b})
            rgb.push_back(static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%u %u\n255\n", image.width, image.height);
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    // fclose stands first so that the file is closed even after a short write; its result also
    // covers buffered data that could not be written out.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

struct RenderThread::Objects {
    ID3D12Device* device = nullptr;
    ID3D12CommandQueue* queue = nullptr;
    IDXGISwapChain3* chain = nullptr;
    ID3D12DescriptorHeap* rtvHeap = nullptr;
    UINT rtvIncrement = 0;
    ID3D12GraphicsCommandList* list = nullptr;
    std::vector<ID3D12CommandAllocator*> allocators;  // one per back buffer
    std::vector<UINT64> allocatorFence;               // the frame that last used it
    ID3D12Fence* fence = nullptr;
    UINT64 fenceValue = 0;

    // On false, the members created so far stay set, and the caller has to call Release.
    bool Create(Win::HWND window, const RenderSettings& settings, std::string& error) {
        if (FAILED(D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device)))) {
            error = "no graphics device";
            return false;
        }
        D3D12_COMMAND_QUEUE_DESC qd = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        IDXGIFactory4* factory = nullptr;
        bool ok = SUCCEEDED(device->CreateCommandQueue(&qd, IID_PPV_ARGS(&queue))) &&
                  SUCCEEDED(CreateDXGIFactory1(IID_PPV_ARGS(&factory)));
        DXGI_SWAP_CHAIN_DESC1 desc = {};
        desc.Width = settings.width;
        desc.Height = settings.height;
        desc.Format = static_cast<DXGI_FORMAT>(settings.format);
        desc.SampleDesc = {1, 0};
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = kBackBuffers;
        desc.Scaling = DXGI_SCALING_STRETCH;
        desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        IDXGISwapChain1* chain1 = nullptr;
        // With Direct3D 12 the swap chain is created on the command queue, not on the device. The
        // short circuit keeps a null factory from being used.
        ok = ok && SUCCEEDED(factory->CreateSwapChainForHwnd(queue, window, &desc, nullptr, nullptr, &chain1)) &&
             SUCCEEDED(chain1->QueryInterface(IID_PPV_ARGS(&chain)));
        Drop(chain1);
        Drop(factory);
        if (!ok) {
            error = "no swap chain of " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                    " in format " + std::to_string(settings.format);
            return false;
        }
        D3D12_DESCRIPTOR_HEAP_DESC hd = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, kBackBuffers, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        ok = SUCCEEDED(device->CreateDescriptorHeap(&hd, IID_PPV_ARGS(&rtvHeap))) &&
             SUCCEEDED(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)));
        rtvIncrement = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
        for (UINT i = 0; ok && i < kBackBuffers; ++i) {
            ID3D12CommandAllocator* allocator = nullptr;
            ok = SUCCEEDED(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)));
            if (ok) allocators.push_back(allocator);
        }
        // Zero is also the fence's initial value, so the first use of each allocator does not
        // wait.
        allocatorFence.assign(allocators.size(), 0);
        ok = ok && SUCCEEDED(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocators[0], nullptr,
                                                       IID_PPV_ARGS(&list)));
        // A new command list is open for recording, but Render begins with Reset, which needs a
        // closed one.
        if (ok) list->Close();
        if (!ok) error = "the render objects could not be created";
        return ok;
    }

    // Waits for the GPU, then lets go of everything.
    void Release() {
        // Either can be missing after a failed Create. The new value is signalled behind the work
        // already queued, and a null event makes the wait block until the GPU gets there.
        if (queue && fence) {
            queue->Signal(fence, ++fenceValue);
            fence->SetEventOnCompletion(fenceValue, nullptr);
        }
        Drop(list);
        for (ID3D12CommandAllocator*& allocator : allocators) Drop(allocator);
        Drop(fence);
        Drop(rtvHeap);
        Drop(chain);
        Drop(queue);
        Drop(device);
    }
};

RenderThread::~RenderThread() { Stop(); }

bool RenderThread::Start(Win::HWND window, const RenderSettings& settings, std::string& error) {
    settings_ = settings;
    objects_ = new Objects();
    if (!objects_->Create(window, settings, error)) {
        objects_->Release();
        delete objects_;
        objects_ = nullptr;
        return false;
    }
    if (Dumps()) {
        const IDXGISwapChain* chain = objects_->chain;
        // Holds copies of the settings and of the chain pointer, which it merely compares, so it
        // does not reach into this object. Installed before the thread starts, it can catch
        // present 1.
        Gpu::SetPresentObserver([chain, settings](const Gpu::PresentedImage& image) {
            if (image.swapChain != chain) return;
            if (image.presentNumber == settings.dumpFrame && !WritePpm(image, settings.dumpFile))
                std::fprintf(stderr, "gamehost: cannot write %s\n", settings.dumpFile.c_str());
            // The exchange takes and clears the request in one step: several requests before one
            // present yield one picture, and a failed write still uses the request up.
            if (settings.askedDumpFile.empty() || !dumpAsked.exchange(false)) return;
            if (!WritePpm(image, settings.askedDumpFile)) {
                std::fprintf(stderr, "gamehost: cannot write %s\n", settings.askedDumpFile.c_str());
                return;
            }
            Report("game", "frame %llu dumped to %s", static_cast<unsigned long long>(image.presentNumber),
                   settings.askedDumpFile.c_str());
        });
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void RenderThread::Frame() {
    std::unique_lock lock(mutex_);
    uint64_t frame = ++due_;
    wake_.notify_one();
    // With a dump frame set, the game thread blocks until Run has finished this frame, so due_
    // cannot run ahead and frames are not merged.
    if (settings_.dumpFrame) rendered_.wait(lock, [&] { return stop_ || done_ >= frame; });
}

void RenderThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    // Null after a failed Start or an earlier Stop, so the destructor may follow an explicit Stop.
    if (!objects_) return;
    objects_->Release();  // the dumped frame has been shown by now
    if (Dumps()) Gpu::SetPresentObserver(nullptr);
    delete objects_;
    objects_ = nullptr;
}

// The flag belongs to the process, not to one RenderThread; the file work is left to the present
// observer.
void RenderThread::AskForDump() { dumpAsked.store(true); }

bool RenderThread::Dumps() const { return settings_.dumpFrame || !settings_.askedDumpFile.empty(); }

void RenderThread::Run() {
    uint64_t rendered = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || due_ > rendered; });
            if (stop_) return;
            // Jumps to the newest count: if due_ goes from 4 to 7 during a render, the next pass
            // renders once for 7, and 5 and 6 are skipped.
            rendered = due_;
        }
        Render();
        std::lock_guard lock(mutex_);
        done_ = rendered;
        rendered_.notify_all();
    }
}

// The game's frame: the current back buffer cleared, then presented.
void RenderThread::Render() {
    Objects& o = *objects_;
    UINT index = o.chain->GetCurrentBackBufferIndex();
    ID3D12CommandAllocator* allocator = o.allocators[index % o.allocators.size()];
    UINT64& lastUse = o.allocatorFence[index % o.allocators.size()];
    // An allocator must not be reset while the GPU still runs commands recorded from it. If buffer
    // 0 was last used under fence value 1, its next turn waits for 1, not for the newer frames.
    if (o.fence->GetCompletedValue() < lastUse) o.fence->SetEventOnCompletion(lastUse, nullptr);
    ID3D12Resource* buffer = nullptr;
    if (FAILED(o.chain->GetBuffer(index, IID_PPV_ARGS(&buffer)))) return;
    D3D12_CPU_DESCRIPTOR_HANDLE rtv = o.rtvHeap->GetCPUDescriptorHandleForHeapStart();
    // Descriptors lie rtvIncrement bytes apart: with an increment of 32, buffer 2 has its view 64
    // bytes after the heap start.
    rtv.ptr += SIZE_T{index % kBackBuffers} * o.rtvIncrement;
    D3D12_RENDER_TARGET_VIEW_DESC view = {};
    view.Format = TargetFormat(settings_.format);
    view.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
    o.device->CreateRenderTargetView(buffer, &view, rtv);
    allocator->Reset();
    o.list->Reset(allocator, nullptr);
    auto toTarget = CD3DX12_RESOURCE_BARRIER::Transition(buffer, D3D12_RESOURCE_STATE_PRESENT,
                                                         D3D12_RESOURCE_STATE_RENDER_TARGET);
    o.list->ResourceBarrier(1, &toTarget);
    const float color[4] = {settings_.clearColor[0], settings_.clearColor[1], settings_.clearColor[2], 1.0f};
    o.list->ClearRenderTargetView(rtv, color, 0, nullptr);
    auto toPresent = CD3DX12_RESOURCE_BARRIER::Transition(buffer, D3D12_RESOURCE_STATE_RENDER_TARGET,
                                                          D3D12_RESOURCE_STATE_PRESENT);
    o.list->ResourceBarrier(1, &toPresent);
    o.list->Close();
    ID3D12CommandList* lists[] = {o.list};
    o.queue->ExecuteCommandLists(1, lists);
    // Gives back the reference that GetBuffer added; the swap chain keeps its own.
    buffer->Release();
    o.chain->Present(1, 0);
    // Signalled after the frame's commands, so reaching this value means that the allocator can be
    // reset.
    o.queue->Signal(o.fence, ++o.fenceValue);
    lastUse = o.fenceValue;
}

}  // namespace GameHost
