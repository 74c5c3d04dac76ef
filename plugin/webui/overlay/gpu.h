#pragma once
// The overlay's process-wide GPU record, its hook state and its counters. The record is used on
// the game's render thread under the overlay lock; the counters marked atomic on any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gpu/d3d12.h"
#include "platform/win/files.h"

namespace Overlay {

struct FrameSlot {
    ID3D12CommandAllocator* allocator = nullptr;
    ID3D12Resource* upload = nullptr;
    uint8_t* mapped = nullptr;
    UINT64 fenceValue = 0;
};

// Objects whose release wait timed out: freed once the fence passes `fenceValue`.
struct Retired {
    UINT64 fenceValue = 0;
    std::vector<IUnknown*> objects;
};

struct OverlayGpu {
    IDXGISwapChain3* swapChain = nullptr;  // not owned
    ID3D12Device* device = nullptr;
    ID3D12CommandQueue* queue = nullptr;
    uint32_t rtvFormat = 0;
    uint32_t width = 0, height = 0;
    uint32_t bufferCount = 0;
    uint32_t rtvIncrement = 0;
    uint32_t uploadPitch = 0;
    uint32_t mode = 0;
    ID3D12DescriptorHeap* rtvHeap = nullptr;
    ID3D12DescriptorHeap* srvHeap = nullptr;
    std::vector<ID3D12Resource*> backBuffers;
    ID3D12RootSignature* rootSignature = nullptr;
    ID3D12PipelineState* pipeline = nullptr;
    ID3D12Resource* texture = nullptr;
    uint32_t textureState = D3D12_RESOURCE_STATE_COPY_DEST;
    bool hasContent = false;
    std::array<FrameSlot, 3> ring;
    uint32_t ringIndex = 0;
    ID3D12GraphicsCommandList* commandList = nullptr;
    ID3D12Fence* fence = nullptr;
    UINT64 fenceCounter = 0;
    Win::HANDLE fenceEvent = nullptr;
    bool setUp = false;
    bool disabled = false;
    uint64_t hiddenReleaseMs = 60000;
    std::vector<Retired> retired;
    std::mutex lock;  // the overlay lock
};

struct Hooks {
    void* present = nullptr;
    void* present1 = nullptr;
    void* resizeBuffers = nullptr;
    void* executeCommandLists = nullptr;
    HRESULT (*presentOriginal)(IDXGISwapChain*, UINT, UINT) = nullptr;
    HRESULT (*present1Original)(IDXGISwapChain1*, UINT, UINT, const DXGI_PRESENT_PARAMETERS*) = nullptr;
    HRESULT (*resizeOriginal)(IDXGISwapChain*, UINT, UINT, UINT, DXGI_FORMAT, UINT) = nullptr;
    void (*executeOriginal)(ID3D12CommandQueue*, UINT, ID3D12CommandList* const*) = nullptr;
};

struct Timing {
    uint64_t lastPresentMs = 0;
    uint64_t lastVisibleMs = 0;
    uint64_t ignoredPresents = 0;
    uint64_t setupAttempts = 0;
    int32_t discoveryFailures = 0;
    std::atomic<bool> deviceRemovedReported{false};
    bool waitForQueue = false;
    bool neverDraw = false;
    std::atomic<int32_t> traceBudget{400};
    std::atomic<int> inFlight{0};  // detours running now (RemoveHooks waits for 0)
};

// Releases a counted reference and clears the pointer; harmless on null.
template <class T>
void Drop(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

OverlayGpu& Gpu();
Hooks& HookState();
Timing& Times();
std::array<std::atomic<ID3D12CommandQueue*>, 32>& SeenQueues();

// Steps of the present path (present.cpp, setup.cpp).
void Draw(IDXGISwapChain* swapChain);
bool Setup(IDXGISwapChain* swapChain);
bool CreatePipeline();
void ReleaseGpu(bool waitOwnFrames);
void FreeRetired();
// Until the overlay's fence reaches `value`, at most `milliseconds`; true when it did.
bool WaitForFence(OverlayGpu& g, UINT64 value, uint32_t milliseconds);
void CaptureHidden(IDXGISwapChain* swapChain);
void Trace(const char* step, const void* pointer);
void ReportDeviceRemoved(HRESULT hr, const char* where);

// Once no detour can run any more: waits for the queue and releases every GPU object, the
// device included (a later setup starts afresh).
void ReleaseEverything();

// Tests: releases every GPU object and clears the record, the counters and the seen queues, as
// at process start (the hook state stays). Only while no detour runs.
void ResetForTesting();

}  // namespace Overlay
