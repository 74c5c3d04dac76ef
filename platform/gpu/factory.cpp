// The DXGI factory: swap chains for windows, made from a direct command queue.
#include "platform/gpu/com_object.h"
#include "platform/gpu/command_queue.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/swap_chain.h"

namespace Gpu {
namespace {

// Checks the whole description before anything is built. It demands a flip effect, a size above
// zero, 2 to 16 buffers, one sample per pixel, no stereo, a format with a known texel size and the
// render-target usage bit. Zero sizes are refused because nothing here could fill them in from the
// window.
bool SwapChainFits(const DXGI_SWAP_CHAIN_DESC1& d) {
    bool flip = d.SwapEffect == DXGI_SWAP_EFFECT_FLIP_DISCARD || d.SwapEffect == DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
    return flip && d.Width > 0 && d.Height > 0 && d.BufferCount >= 2 && d.BufferCount <= DXGI_MAX_SWAP_CHAIN_BUFFERS &&
           d.SampleDesc.Count == 1 && !d.Stereo && TexelBytes(d.Format) > 0 &&
           (d.BufferUsage & DXGI_USAGE_RENDER_TARGET_OUTPUT);
}

// Holds no state of its own: each swap chain is built from the arguments of the call alone, so one
// factory can serve several queues and windows.
class Factory final : public ComObject<Factory, IDXGIFactory4> {
public:
    // Lists IDXGIFactory4 and each base down to IDXGIObject. One pointer can answer for them all,
    // because single inheritance gives them one method table.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return AnswerQuery(this, riid,
                           {&__uuidof(IDXGIFactory4), &__uuidof(IDXGIFactory3), &__uuidof(IDXGIFactory2),
                            &__uuidof(IDXGIFactory1), &__uuidof(IDXGIFactory), &__uuidof(IDXGIObject)},
                           out);
    }

    // Window sizes are not known here: the description gives the size.
    HRESULT STDMETHODCALLTYPE CreateSwapChainForHwnd(IUnknown* device, Win::HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                                     const DXGI_SWAP_CHAIN_FULLSCREEN_DESC*, IDXGIOutput*,
                                                     IDXGISwapChain1** out) override {
        // Without a place for the result nothing can be reported back. After this check the result
        // is cleared first, so every later failure leaves the caller with null.
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!device || !window || !desc || !SwapChainFits(*desc)) return DXGI_ERROR_INVALID_CALL;
        ID3D12CommandQueue* queue = nullptr;
        // The device argument must be a command queue in disguise; passing an ID3D12Device fails
        // here. Success adds a reference, which is why both outcomes below go through Release.
        if (FAILED(device->QueryInterface(__uuidof(ID3D12CommandQueue), reinterpret_cast<void**>(&queue)))) {
            return DXGI_ERROR_INVALID_CALL;
        }
        // An unchecked downcast: it holds only while each ID3D12CommandQueue that reaches this
        // point is a Gpu::CommandQueue.
        auto* q = static_cast<CommandQueue*>(queue);
        bool direct = q->GetDesc().Type == D3D12_COMMAND_LIST_TYPE_DIRECT;
        // Only a direct queue may present. For a copy or compute queue the result stays null and
        // the call fails, but the queue is still released.
        if (direct) *out = new SwapChain(q, window, *desc);
        queue->Release();
        return direct ? S_OK : DXGI_ERROR_INVALID_CALL;
    }
    // Accepts any window and flags and does nothing with them, so a caller's usual set-up passes.
    HRESULT STDMETHODCALLTYPE MakeWindowAssociation(Win::HWND, UINT) override { return S_OK; }
    BOOL STDMETHODCALLTYPE IsCurrent() override { return TRUE; }
    UINT STDMETHODCALLTYPE GetCreationFlags() override { return 0; }
    // Agrees with SwapChainFits, which refuses a stereo description.
    BOOL STDMETHODCALLTYPE IsWindowedStereoEnabled() override { return FALSE; }

    // From here on the methods only fill their slots. Each names itself to NotInStandIn and has no
    // return statement of its own, so it depends on NotInStandIn to end the call.
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { NotInStandIn("SetPrivateData"); }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
        NotInStandIn("SetPrivateDataInterface");
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { NotInStandIn("GetPrivateData"); }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID, void**) override { NotInStandIn("GetParent"); }
    HRESULT STDMETHODCALLTYPE EnumAdapters(UINT, IDXGIAdapter**) override { NotInStandIn("EnumAdapters"); }
    HRESULT STDMETHODCALLTYPE GetWindowAssociation(Win::HWND*) override { NotInStandIn("GetWindowAssociation"); }
    HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain**) override {
        NotInStandIn("CreateSwapChain");
    }
    HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(void*, IDXGIAdapter**) override { NotInStandIn("CreateSoftwareAdapter"); }
    HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT, IDXGIAdapter1**) override { NotInStandIn("EnumAdapters1"); }
    HRESULT STDMETHODCALLTYPE CreateSwapChainForCoreWindow(IUnknown*, IUnknown*, const DXGI_SWAP_CHAIN_DESC1*, IDXGIOutput*,
                                                           IDXGISwapChain1**) override {
        NotInStandIn("CreateSwapChainForCoreWindow");
    }
    HRESULT STDMETHODCALLTYPE GetSharedResourceAdapterLuid(HANDLE, LUID*) override {
        NotInStandIn("GetSharedResourceAdapterLuid");
    }
    HRESULT STDMETHODCALLTYPE RegisterStereoStatusWindow(Win::HWND, UINT, DWORD*) override {
        NotInStandIn("RegisterStereoStatusWindow");
    }
    HRESULT STDMETHODCALLTYPE RegisterStereoStatusEvent(HANDLE, DWORD*) override { NotInStandIn("RegisterStereoStatusEvent"); }
    void STDMETHODCALLTYPE UnregisterStereoStatus(DWORD) override { NotInStandIn("UnregisterStereoStatus"); }
    HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusWindow(Win::HWND, UINT, DWORD*) override {
        NotInStandIn("RegisterOcclusionStatusWindow");
    }
    HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusEvent(HANDLE, DWORD*) override {
        NotInStandIn("RegisterOcclusionStatusEvent");
    }
    void STDMETHODCALLTYPE UnregisterOcclusionStatus(DWORD) override { NotInStandIn("UnregisterOcclusionStatus"); }
    HRESULT STDMETHODCALLTYPE CreateSwapChainForComposition(IUnknown*, const DXGI_SWAP_CHAIN_DESC1*, IDXGIOutput*,
                                                            IDXGISwapChain1**) override {
        NotInStandIn("CreateSwapChainForComposition");
    }
    HRESULT STDMETHODCALLTYPE EnumAdapterByLuid(LUID, REFIID, void**) override { NotInStandIn("EnumAdapterByLuid"); }
    HRESULT STDMETHODCALLTYPE EnumWarpAdapter(REFIID, void**) override { NotInStandIn("EnumWarpAdapter"); }
};

}  // namespace
}  // namespace Gpu

HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** ppFactory) {
    if (!ppFactory) return E_INVALIDARG;
    // The new object starts with a reference that belongs to this function. QueryInterface adds
    // one for the caller on success, and the Release then drops the first. If the id is unknown,
    // that Release removes the last reference and the factory goes away.
    auto* factory = new Gpu::Factory();
    HRESULT hr = factory->QueryInterface(riid, ppFactory);
    factory->Release();
    return hr;
}
