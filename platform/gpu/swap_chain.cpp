/*
 * Keeps a window's back buffers, hands them in turn to the command queue and answers DXGI's
 * questions from one stored description. The constructor and ResizeBuffers both go through
 * MakeBuffers, the one place that replaces the buffers and updates their count, size and format.
 * Both present calls end in PresentFrame, which enqueues the current buffer with its number and
 * advances the index; the showing itself happens later, on the queue's worker. Callers get
 * references to the buffers through GetBuffer and must release them before a resize.
 */
#include "platform/gpu/swap_chain.h"

#include "platform/gpu/command_queue.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
#include "platform/gpu/method_table.h"
#include "platform/gpu/runtime_settings.h"
#include "platform/gpu/resource.h"

namespace Gpu {
namespace {

// Present, ResizeBuffers and Present1 lead through executable stubs.
constexpr size_t kStubbedSlots[] = {8, 13, 22};
constexpr uint32_t kSwapChainStubIds = 0x7D3D1100;

}  // namespace

struct SwapChain::State {
    // Holds a reference that the constructor takes and the destructor gives back.
    CommandQueue* queue;
    // Taken from the queue's owner; the swap chain adds no reference of its own.
    Device* device;
    Win::HWND window;
    DXGI_SWAP_CHAIN_DESC1 desc;
    // Each entry carries one reference owned by the swap chain, which ReleaseBuffers gives back.
    std::vector<Resource*> buffers;
    UINT current = 0;
    // Counts real presents only: a test present or one on a removed device leaves it alone.
    UINT presents = 0;
    bool getDeviceGivesQueue = false;
};

SwapChain::SwapChain(CommandQueue* queue, Win::HWND window, const DXGI_SWAP_CHAIN_DESC1& desc)
    : state_(new State{queue, static_cast<Device*>(queue->OwnerDevice()), window, desc, {}}) {
    UseStubbedMethodTable(this, kMethodCount, kStubbedSlots, kSwapChainStubIds);
    queue->AddRef();
    SwapChainOptions options = CurrentSwapChainOptions();
    state_->getDeviceGivesQueue = options.getDeviceGivesQueue;
    // Index of the first pointer slot that slots_ covers, counted from the start of the object. If
    // slots_ began at byte 24 with 8-byte pointers, first would be 3, and option slot 10 would
    // land in slots_[7], which is the object's slot 10.
    auto first = static_cast<uint32_t>((reinterpret_cast<char*>(slots_.data()) - reinterpret_cast<char*>(this)) / sizeof(void*));
    if (options.queueSlot >= first && options.queueSlot <= kLastSlot) {
        // The cast makes the slot hold the interface pointer that callers of the queue use. The
        // slot adds no reference; the one taken above keeps the queue alive. Slot 0 means that no
        // slot is wanted and is passed over without a report.
        slots_[options.queueSlot - first] = static_cast<ID3D12CommandQueue*>(queue);
    } else if (options.queueSlot != 0) {
        ReportFault("swap-chain slot " + std::to_string(options.queueSlot) + " cannot hold the queue; it holds none");
    }
    MakeBuffers(desc.BufferCount, desc.Width, desc.Height, desc.Format);
}

SwapChain::~SwapChain() {
    ReleaseBuffers();
    state_->queue->Release();
}

HRESULT SwapChain::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(IDXGISwapChain3), &__uuidof(IDXGISwapChain2), &__uuidof(IDXGISwapChain1),
                        &__uuidof(IDXGISwapChain), &__uuidof(IDXGIDeviceSubObject), &__uuidof(IDXGIObject)},
                       out);
}

// The device, always; the queue only when the options say so (DXGI does not give it).
HRESULT SwapChain::GetDevice(REFIID riid, void** out) {
    if (riid == __uuidof(ID3D12CommandQueue)) {
        if (!state_->getDeviceGivesQueue) {
            // COM callers expect a refused query to clear their pointer.
            if (out) *out = nullptr;
            return E_NOINTERFACE;
        }
        return state_->queue->QueryInterface(riid, out);
    }
    return state_->device->QueryInterface(riid, out);
}

HRESULT SwapChain::Present(UINT, UINT flags) { return PresentFrame(flags); }

HRESULT SwapChain::Present1(UINT, UINT flags, const DXGI_PRESENT_PARAMETERS*) { return PresentFrame(flags); }

// The sync interval plays no part, so both present calls behave alike. A removed device is
// reported before the test flag is looked at, and a test present returns before the count or the
// index changes.
HRESULT SwapChain::PresentFrame(UINT flags) {
    HRESULT removed = state_->device->removedReason.load();
    if (removed != S_OK) return removed;
    if (flags & DXGI_PRESENT_TEST) return S_OK;
    Resource* buffer = state_->buffers[state_->current];
    // Counted before the enqueue and captured by value, so the first frame is number 1 and later
    // presents cannot change the number a queued frame carries.
    uint64_t number = ++state_->presents;
    const IDXGISwapChain* self = this;
    state_->queue->Enqueue({buffer}, [buffer, number, self] { ShowPresentedBuffer(self, number, buffer); });
    // Wraps round: with two buffers the index goes 0, 1, 0.
    state_->current = (state_->current + 1) % static_cast<UINT>(state_->buffers.size());
    return S_OK;
}

HRESULT SwapChain::GetBuffer(UINT index, REFIID riid, void** out) {
    if (index >= state_->buffers.size()) return DXGI_ERROR_INVALID_CALL;
    return state_->buffers[index]->QueryInterface(riid, out);
}

HRESULT SwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* desc) {
    if (!desc) return E_INVALIDARG;
    // The older description has fields that the stored one lacks, so the result is cleared first
    // and those stay zero, apart from the window, the refresh rate and the windowed flag set
    // below.
    const DXGI_SWAP_CHAIN_DESC1& d = state_->desc;
    *desc = {};
    desc->BufferDesc.Width = d.Width;
    desc->BufferDesc.Height = d.Height;
    desc->BufferDesc.RefreshRate = {0, 1};
    desc->BufferDesc.Format = d.Format;
    desc->SampleDesc = d.SampleDesc;
    desc->BufferUsage = d.BufferUsage;
    desc->BufferCount = d.BufferCount;
    desc->OutputWindow = state_->window;
    desc->Windowed = TRUE;
    desc->SwapEffect = d.SwapEffect;
    desc->Flags = d.Flags;
    return S_OK;
}

HRESULT SwapChain::GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) {
    if (!desc) return E_INVALIDARG;
    *desc = state_->desc;
    return S_OK;
}

// As DXGI: refused while any back buffer is still referenced outside the swap chain; zero
// arguments keep the current count, size and format.
HRESULT SwapChain::ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) {
    for (size_t i = 0; i < state_->buffers.size(); ++i) {
        // One reference is the swap chain's own, so a count of 2 means that someone else still
        // holds the buffer. All buffers are checked before any is replaced.
        if (state_->buffers[i]->References() > 1) {
            ReportFault("ResizeBuffers while back buffer " + std::to_string(i) + " is still referenced");
            return DXGI_ERROR_INVALID_CALL;
        }
    }
    DXGI_SWAP_CHAIN_DESC1& d = state_->desc;
    // For example, count 0, width 1920, height 0 and an unknown format on two 1280 × 720 buffers
    // give two of 1920 × 720 in the old format.
    HRESULT hr = MakeBuffers(count ? count : d.BufferCount, width ? width : d.Width, height ? height : d.Height,
                             format != DXGI_FORMAT_UNKNOWN ? format : d.Format);
    // The flags have no keep-current value: 0 clears them. They change only together with the
    // buffers.
    if (SUCCEEDED(hr)) d.Flags = flags;
    return hr;
}

UINT SwapChain::GetCurrentBackBufferIndex() { return state_->current; }

HRESULT SwapChain::GetHwnd(Win::HWND* window) {
    if (!window) return E_INVALIDARG;
    *window = state_->window;
    return S_OK;
}

HRESULT SwapChain::GetLastPresentCount(UINT* count) {
    if (!count) return E_INVALIDARG;
    *count = state_->presents;
    return S_OK;
}

HRESULT SwapChain::GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) {
    if (fullscreen) *fullscreen = FALSE;
    if (target) *target = nullptr;
    return S_OK;
}

HRESULT SwapChain::CheckColorSpaceSupport(DXGI_COLOR_SPACE_TYPE, UINT* support) {
    if (!support) return E_INVALIDARG;
    *support = 1;  // present
    return S_OK;
}

// Builds the complete new set before letting go of the old one, so a failure leaves buffers,
// description and index as they were. Accepts 2 to DXGI_MAX_SWAP_CHAIN_BUFFERS buffers and no zero
// side.
HRESULT SwapChain::MakeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format) {
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = width;
    desc.Height = height;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    if (count < 2 || count > DXGI_MAX_SWAP_CHAIN_BUFFERS || width == 0 || height == 0) return DXGI_ERROR_INVALID_CALL;
    std::vector<Resource*> made;
    for (UINT i = 0; i < count; ++i) {
        ID3D12Resource* buffer = nullptr;
        D3D12_HEAP_PROPERTIES heap = {D3D12_HEAP_TYPE_DEFAULT};
        // Buffers start in the PRESENT state, the one ShowPresentedBuffer requires.
        if (FAILED(CreateCommittedResource(state_->device, &heap, &desc, D3D12_RESOURCE_STATE_PRESENT,
                                           __uuidof(ID3D12Resource), reinterpret_cast<void**>(&buffer)))) {
            // Gives back the buffers already made in this call; the old set is still in place.
            for (Resource* r : made) r->Release();
            return DXGI_ERROR_INVALID_CALL;
        }
        made.push_back(static_cast<Resource*>(buffer));
    }
    ReleaseBuffers();
    state_->buffers = std::move(made);
    state_->desc.BufferCount = count;
    state_->desc.Width = width;
    state_->desc.Height = height;
    state_->desc.Format = format;
    // The old index may lie beyond the end of a smaller new set.
    state_->current = 0;
    return S_OK;
}

void SwapChain::ReleaseBuffers() {
    for (Resource* r : state_->buffers) r->Release();
    state_->buffers.clear();
}

}  // namespace Gpu
