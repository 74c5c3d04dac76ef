#pragma once
// A flip-model swap chain of a window, made by the factory from a command queue. Present queues
// the current back buffer's picture on that queue (it reaches the present observer when the queue
// gets there) and moves to the next buffer. The object is large and holds its queue in one of its
// pointer slots, as DXGI's does, so that code that cannot ask for the queue can find it there.
#include <array>
#include <memory>
#include <vector>

#include "platform/gpu/com_object.h"

namespace Gpu {

class CommandQueue;
class Resource;

class SwapChain final : public ComObject<SwapChain, IDXGISwapChain3> {
public:
    SwapChain(CommandQueue* queue, Win::HWND window, const DXGI_SWAP_CHAIN_DESC1& desc);
    ~SwapChain();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) override;
    HRESULT STDMETHODCALLTYPE Present1(UINT syncInterval, UINT flags, const DXGI_PRESENT_PARAMETERS*) override;
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT index, REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) override;
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override;
    UINT STDMETHODCALLTYPE GetCurrentBackBufferIndex() override;
    HRESULT STDMETHODCALLTYPE GetHwnd(Win::HWND* window) override;
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override;
    HRESULT STDMETHODCALLTYPE CheckColorSpaceSupport(DXGI_COLOR_SPACE_TYPE, UINT* support) override;
    HRESULT STDMETHODCALLTYPE SetColorSpace1(DXGI_COLOR_SPACE_TYPE) override { return S_OK; }
    BOOL STDMETHODCALLTYPE IsTemporaryMonoSupported() override { return FALSE; }

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { NotInStandIn("SetPrivateData"); }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
        NotInStandIn("SetPrivateDataInterface");
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { NotInStandIn("GetPrivateData"); }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID, void**) override { NotInStandIn("GetParent"); }
    HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL, IDXGIOutput*) override { NotInStandIn("SetFullscreenState"); }
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC*) override { NotInStandIn("ResizeTarget"); }
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput**) override { NotInStandIn("GetContainingOutput"); }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS*) override { NotInStandIn("GetFrameStatistics"); }
    HRESULT STDMETHODCALLTYPE GetFullscreenDesc(DXGI_SWAP_CHAIN_FULLSCREEN_DESC*) override {
        NotInStandIn("GetFullscreenDesc");
    }
    HRESULT STDMETHODCALLTYPE GetCoreWindow(REFIID, void**) override { NotInStandIn("GetCoreWindow"); }
    HRESULT STDMETHODCALLTYPE GetRestrictToOutput(IDXGIOutput**) override { NotInStandIn("GetRestrictToOutput"); }
    HRESULT STDMETHODCALLTYPE SetBackgroundColor(const DXGI_RGBA*) override { NotInStandIn("SetBackgroundColor"); }
    HRESULT STDMETHODCALLTYPE GetBackgroundColor(DXGI_RGBA*) override { NotInStandIn("GetBackgroundColor"); }
    HRESULT STDMETHODCALLTYPE SetRotation(DXGI_MODE_ROTATION) override { NotInStandIn("SetRotation"); }
    HRESULT STDMETHODCALLTYPE GetRotation(DXGI_MODE_ROTATION*) override { NotInStandIn("GetRotation"); }
    HRESULT STDMETHODCALLTYPE SetSourceSize(UINT, UINT) override { NotInStandIn("SetSourceSize"); }
    HRESULT STDMETHODCALLTYPE GetSourceSize(UINT*, UINT*) override { NotInStandIn("GetSourceSize"); }
    HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT) override { NotInStandIn("SetMaximumFrameLatency"); }
    HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT*) override { NotInStandIn("GetMaximumFrameLatency"); }
    HANDLE STDMETHODCALLTYPE GetFrameLatencyWaitableObject() override { NotInStandIn("GetFrameLatencyWaitableObject"); }
    HRESULT STDMETHODCALLTYPE SetMatrixTransform(const DXGI_MATRIX_3X2_F*) override { NotInStandIn("SetMatrixTransform"); }
    HRESULT STDMETHODCALLTYPE GetMatrixTransform(DXGI_MATRIX_3X2_F*) override { NotInStandIn("GetMatrixTransform"); }
    HRESULT STDMETHODCALLTYPE ResizeBuffers1(UINT, UINT, UINT, DXGI_FORMAT, UINT, const UINT*, IUnknown* const*) override {
        NotInStandIn("ResizeBuffers1");
    }

    static constexpr size_t kMethodCount = 40;
    // Pointer slots of the object from the first the queue may take to the last.
    static constexpr uint32_t kLastSlot = 511;
    // Slots below the first free one hold the object's own fields.

private:
    struct State;

    HRESULT PresentFrame(UINT flags);
    HRESULT MakeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format);
    void ReleaseBuffers();

    std::unique_ptr<State> state_;
    std::array<void*, kLastSlot + 1> slots_{};  // the object's pointer slots; one may hold the queue
};

}  // namespace Gpu
