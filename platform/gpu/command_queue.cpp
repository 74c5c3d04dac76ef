/*
 * Hands work from calling threads to one worker through pending_, guarded by mutex_.
 * ExecuteCommandLists, Signal and Enqueue each build a Work and give it to Push; RunWorker takes
 * them from the front and finishes each before the next. Hold therefore pauses between works, not
 * inside one.
 */
#include "platform/gpu/command_queue.h"

#include "platform/gpu/command_list.h"
#include "platform/gpu/control.h"
#include "platform/gpu/fence.h"
#include "platform/gpu/method_table.h"
#include "platform/gpu/resource.h"

namespace Gpu {
namespace {

// ExecuteCommandLists leads through an executable stub, so that a detour on it diverts the
// calls of every queue.
constexpr size_t kStubbedSlots[] = {10};
constexpr uint32_t kQueueStubIds = 0x7D3D1200;

}  // namespace

CommandQueue::CommandQueue(ID3D12Device* device, const D3D12_COMMAND_QUEUE_DESC& desc)
    : DeviceChild(device), desc_(desc) {
    UseStubbedMethodTable(this, kMethodCount, kStubbedSlots, kQueueStubIds);
    worker_ = std::thread([this] { RunWorker(); });
}

CommandQueue::~CommandQueue() {
    {
        std::lock_guard lock(mutex_);
        // Work still pending is run before the worker returns, even if the queue was held, so the
        // join may wait for it.
        stopping_ = true;
        held_ = false;
    }
    changed_.notify_all();
    worker_.join();
}

HRESULT CommandQueue::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12CommandQueue), &__uuidof(ID3D12Pageable), &__uuidof(ID3D12DeviceChild),
                        &__uuidof(ID3D12Object)},
                       out);
}

void CommandQueue::ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) {
    for (UINT i = 0; i < count; ++i) {
        auto* list = static_cast<CommandList*>(lists[i]);
        if (!list->IsClosed()) {
            ReportFault("an open command list was submitted; it is not run");
            continue;
        }
        Work work;
        // A copy, so the list may be reset right after this call.
        work.commands = list->Recorded();
        for (const Command& c : work.commands) {
            for (Resource* r : ResourcesOf(c)) work.resources.push_back(r);
        }
        work.allocators.push_back(list->Allocator());
        Push(std::move(work));
    }
}

HRESULT CommandQueue::Signal(ID3D12Fence* fence, UINT64 value) {
    if (!fence) return E_INVALIDARG;
    // Keeps the fence alive until the worker has signalled it, in place of a pin.
    fence->AddRef();
    Work work;
    work.then = [fence, value] {
        fence->Signal(value);
        fence->Release();
    };
    Push(std::move(work));
    return S_OK;
}

void CommandQueue::Enqueue(std::vector<Resource*> resources, std::function<void()> work) {
    Push({std::move(resources), {}, {}, std::move(work)});
}

void CommandQueue::Hold(bool hold) {
    {
        std::lock_guard lock(mutex_);
        held_ = hold;
    }
    changed_.notify_all();
}

void CommandQueue::Push(Work work) {
    // Pins come before the push: the worker may finish and unpin at once, and an Unpin that came
    // first could delete the object.
    for (Resource* r : work.resources) r->Pin();
    for (CommandAllocator* a : work.allocators) a->Pin();
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    changed_.notify_all();
}

void CommandQueue::RunWorker() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (!held_ && !pending_.empty()); });
        if (pending_.empty()) return;  // stopping with nothing left
        Work work = std::move(pending_.front());
        pending_.pop_front();
        // Released so that callers can go on submitting while the work runs.
        lock.unlock();
        for (const Command& c : work.commands) Run(c);
        if (work.then) work.then();
        // Pins go before the next work starts, so when a later Signal completes its fence, those
        // of earlier lists are already gone and an allocator can be reset without a fault.
        for (Resource* r : work.resources) r->Unpin();
        for (CommandAllocator* a : work.allocators) a->Unpin();
        lock.lock();
    }
}

}  // namespace Gpu
