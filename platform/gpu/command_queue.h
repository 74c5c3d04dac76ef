#pragma once
// A command queue with its own GPU worker thread: submitted lists, fence signals and presents run
// there one after the other in submission order. Everything a submission names is pinned until it
// has run.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gpu/com_object.h"
#include "platform/gpu/commands.h"

namespace Gpu {

class CommandAllocator;
class Fence;

class CommandQueue final : public DeviceChild<CommandQueue, ID3D12CommandQueue> {
public:
    CommandQueue(ID3D12Device* device, const D3D12_COMMAND_QUEUE_DESC& desc);
    ~CommandQueue();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    void STDMETHODCALLTYPE ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) override;
    HRESULT STDMETHODCALLTYPE Signal(ID3D12Fence* fence, UINT64 value) override;
    D3D12_COMMAND_QUEUE_DESC STDMETHODCALLTYPE GetDesc() override { return desc_; }
    void STDMETHODCALLTYPE SetMarker(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE BeginEvent(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE EndEvent() override {}

    void STDMETHODCALLTYPE UpdateTileMappings(ID3D12Resource*, UINT, const D3D12_TILED_RESOURCE_COORDINATE*,
                                              const D3D12_TILE_REGION_SIZE*, ID3D12Heap*, UINT,
                                              const D3D12_TILE_RANGE_FLAGS*, const UINT*, const UINT*,
                                              D3D12_TILE_MAPPING_FLAGS) override {
        NotInStandIn("UpdateTileMappings");
    }
    void STDMETHODCALLTYPE CopyTileMappings(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*, ID3D12Resource*,
                                            const D3D12_TILED_RESOURCE_COORDINATE*, const D3D12_TILE_REGION_SIZE*,
                                            D3D12_TILE_MAPPING_FLAGS) override {
        NotInStandIn("CopyTileMappings");
    }
    HRESULT STDMETHODCALLTYPE Wait(ID3D12Fence*, UINT64) override { NotInStandIn("Wait"); }
    HRESULT STDMETHODCALLTYPE GetTimestampFrequency(UINT64*) override { NotInStandIn("GetTimestampFrequency"); }
    HRESULT STDMETHODCALLTYPE GetClockCalibration(UINT64*, UINT64*) override { NotInStandIn("GetClockCalibration"); }

    // The stand-in's side: runs `work` on the worker after everything submitted before it; the
    // resources are pinned meanwhile.
    void Enqueue(std::vector<Resource*> resources, std::function<void()> work);
    void Hold(bool hold);

    // Number of slots in this class's method table.
    static constexpr size_t kMethodCount = 19;

private:
    struct Work {
        std::vector<Resource*> resources;
        std::vector<CommandAllocator*> allocators;
        std::vector<Command> commands;
        std::function<void()> then;
    };

    void Push(Work work);
    void RunWorker();

    D3D12_COMMAND_QUEUE_DESC desc_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> pending_;
    bool held_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace Gpu
