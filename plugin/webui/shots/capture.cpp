#include "plugin/webui/shots/capture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/events.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/shared/host_switches.h"
#include "plugin/webui/shots/files.h"
#include "plugin/webui/shots/image.h"
#include "plugin/webui/shots/schedule.h"

namespace Shots {
namespace {

constexpr uint32_t kCopyWaitMs = 5000;

struct PendingShot {
    UINT64 fenceValue = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowPitch = 0;
    uint32_t format = 0;
    std::string tag;
};

// The capture objects belong to the render thread while no copy is in flight and to the writer
// while one is (busy); the writer lock hands the pending shot over.
struct Capturer {
    bool disabled = false;
    std::atomic<bool> busy{false};
    ID3D12Device* device = nullptr;
    ID3D12CommandAllocator* allocator = nullptr;
    ID3D12GraphicsCommandList* list = nullptr;
    ID3D12Fence* fence = nullptr;
    UINT64 fenceCounter = 0;
    Win::HANDLE event = nullptr;
    ID3D12Resource* readback = nullptr;
    UINT64 readbackSize = 0;
    std::thread writer;

    std::mutex writerMutex;
    std::condition_variable shotReady;
    bool ready = false;
    bool stopping = false;
    PendingShot pending;
};

Capturer& Current() {
    static auto* capturer = new Capturer();  // the writer thread uses it until the process ends
    return *capturer;
}

template <class T>
void Drop(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

void ReleaseDeviceObjects(Capturer& c) {
    Drop(c.readback);
    c.readbackSize = 0;
    Drop(c.list);
    Drop(c.allocator);
    Drop(c.fence);
    Drop(c.device);
    c.fenceCounter = 0;
}

bool MakeDeviceObjects(Capturer& c, ID3D12Device* device) {
    c.device = device;
    device->AddRef();
    if (FAILED(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                              IID_PPV_ARGS(&c.allocator))))
        return false;
    if (FAILED(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, c.allocator, nullptr,
                                         IID_PPV_ARGS(&c.list))))
        return false;
    c.list->Close();
    return SUCCEEDED(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&c.fence)));
}

// Reads the copy once the fence passed: the picture, or nothing (with the warning) when the copy
// did not finish in time. The read-back buffer stays the writer's (busy) until the fence has
// passed, even after the time-out, so that no later capture writes into it while this copy may
// still do so.
bool ReadPixels(Capturer& c, const PendingShot& shot, Picture* picture) {
    // The event may still carry the signal of an earlier copy that finished after its wait gave
    // up: wait again until this copy is done or its own time is up.
    const int64_t deadline = Win::SteadyClockNs() + int64_t{kCopyWaitMs} * 1'000'000;
    for (int64_t now = Win::SteadyClockNs();
         c.fence->GetCompletedValue() < shot.fenceValue && now < deadline;
         now = Win::SteadyClockNs()) {
        c.fence->SetEventOnCompletion(shot.fenceValue, c.event);
        Win::WaitForSingleObject(c.event,
                                 static_cast<uint32_t>((deadline - now + 999'999) / 1'000'000));
    }
    if (c.fence->GetCompletedValue() < shot.fenceValue) {
        Vantorel::Log::Warning("[shot] readback failed");
        c.fence->SetEventOnCompletion(shot.fenceValue, nullptr);  // blocks until the copy is done
        return false;
    }
    void* data = nullptr;
    D3D12_RANGE all = {0, static_cast<SIZE_T>(c.readbackSize)};
    if (FAILED(c.readback->Map(0, &all, &data))) {
        Vantorel::Log::Warning("[shot] readback failed");
        return false;
    }
    *picture = Downscale(static_cast<const uint8_t*>(data), shot.width, shot.height, shot.rowPitch,
                         shot.format);
    D3D12_RANGE none = {0, 0};
    c.readback->Unmap(0, &none);
    return true;
}

void WriterThread() {
    Capturer& c = Current();
    for (;;) {
        PendingShot shot;
        {
            std::unique_lock lock(c.writerMutex);
            c.shotReady.wait(lock, [&] { return c.ready || c.stopping; });
            if (!c.ready) return;  // stopping, and the shot in hand is written
            shot = c.pending;
            c.ready = false;
        }
        Picture picture;
        bool pixels = ReadPixels(c, shot, &picture);
        c.busy = false;
        if (!pixels)
            continue;
        std::string path = FilePath(Folder(), Win::GetLocalTime(), shot.tag);
        if (!EncodeJpeg(path, picture)) {
            Vantorel::Log::Warning("[shot] cannot write %s", path.c_str());
            continue;
        }
        Vantorel::Log::Info("[shot] %s", path.c_str());
        Prune(Folder());
    }
}

// The capture objects for this device. Shots from another device (a new swap chain after a
// device change) get objects of their own instead of turning screenshots off.
bool MakeObjectsFor(Capturer& c, ID3D12Device* device) {
    if (c.device == device)
        return true;
    ReleaseDeviceObjects(c);
    if (!MakeDeviceObjects(c, device)) {
        ReleaseDeviceObjects(c);
        return false;
    }
    if (!c.event)
        c.event = Win::CreateEventW(nullptr, false, false, nullptr);
    return c.event != nullptr;
}

// The writer runs from the first capture until the plug-in stops it.
bool StartWriter(Capturer& c, ID3D12Device* device) {
    if (!MakeObjectsFor(c, device))
        return false;
    if (!c.writer.joinable())
        c.writer = std::thread(WriterThread);
    return true;
}

bool EnsureReadback(Capturer& c, UINT64 size) {
    if (c.readback && c.readbackSize >= size)
        return true;
    Drop(c.readback);
    c.readbackSize = 0;
    CD3DX12_HEAP_PROPERTIES heap(D3D12_HEAP_TYPE_READBACK);
    auto desc = CD3DX12_RESOURCE_DESC::Buffer(size);
    if (FAILED(c.device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                 D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
                                                 IID_PPV_ARGS(&c.readback)))) {
        c.readback = nullptr;
        return false;
    }
    c.readbackSize = size;
    return true;
}

void RecordCopy(Capturer& c, ID3D12Resource* backBuffer,
                const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint) {
    c.allocator->Reset();
    c.list->Reset(c.allocator, nullptr);
    auto toSource = CD3DX12_RESOURCE_BARRIER::Transition(backBuffer, D3D12_RESOURCE_STATE_PRESENT,
                                                         D3D12_RESOURCE_STATE_COPY_SOURCE);
    c.list->ResourceBarrier(1, &toSource);
    D3D12_TEXTURE_COPY_LOCATION dst = {c.readback, D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    dst.PlacedFootprint = footprint;
    D3D12_TEXTURE_COPY_LOCATION src = {backBuffer, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    src.SubresourceIndex = 0;
    c.list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    auto back = CD3DX12_RESOURCE_BARRIER::Transition(backBuffer, D3D12_RESOURCE_STATE_COPY_SOURCE,
                                                     D3D12_RESOURCE_STATE_PRESENT);
    c.list->ResourceBarrier(1, &back);
    c.list->Close();
}

}  // namespace

void Capture(ID3D12Device* device, ID3D12CommandQueue* queue, ID3D12Resource* backBuffer,
             ExecuteCommandListsFn execute) {
    Capturer& c = Current();
    if (c.disabled || !backBuffer || !device || !queue || c.busy.load())
        return;
    std::optional<std::string> tag = TakeDueTag(Win::SteadyClockNs());
    if (!tag)
        return;
    if (!StartWriter(c, device)) {
        c.disabled = true;
        Vantorel::Log::Warning("[shot] setup failed, screenshots disabled");
        return;
    }
    D3D12_RESOURCE_DESC desc = backBuffer->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
    UINT64 total = 0;
    device->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, nullptr, nullptr, &total);
    if (!EnsureReadback(c, total)) {
        Vantorel::Log::Warning("[shot] readback buffer failed");
        return;
    }
    RecordCopy(c, backBuffer, footprint);
    ID3D12CommandList* lists[] = {c.list};
    if (execute) {
        execute(queue, 1, lists);
    } else {
        queue->ExecuteCommandLists(1, lists);
    }
    queue->Signal(c.fence, ++c.fenceCounter);
    c.busy = true;
    {
        std::lock_guard lock(c.writerMutex);
        c.pending = {c.fenceCounter,
                     static_cast<uint32_t>(desc.Width),
                     desc.Height,
                     footprint.Footprint.RowPitch,
                     static_cast<uint32_t>(desc.Format),
                     *tag};
        c.ready = true;
    }
    c.shotReady.notify_one();
}

bool LeavesOverlayOut() {
    static const bool leavesOut = WebUI::CommandLineValue("--vantorel-shot-overlay=") == "0";
    return leavesOut;
}

void StopWriter() {
    Capturer& c = Current();
    {
        std::lock_guard lock(c.writerMutex);
        c.stopping = true;
        c.shotReady.notify_all();
    }
    if (c.writer.joinable()) c.writer.join();
    std::lock_guard lock(c.writerMutex);
    c.stopping = false;
}

}  // namespace Shots
