// The overlay's probe, its options and the attaching and detaching of its detours.
#include "plugin/webui/overlay/overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/win/clock.h"
#include "platform/win/window_messages.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/options.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/overlay/gpu.h"

namespace Overlay {

// Declared ahead because InstallHooks takes their addresses. Each takes the COM object first and
// then the parameters of the method it stands in for, since it is entered in place of that method.
HRESULT PresentDetour(IDXGISwapChain* chain, UINT sync, UINT flags);
HRESULT Present1Detour(IDXGISwapChain1* chain, UINT sync, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters);
HRESULT ResizeBuffersDetour(IDXGISwapChain* chain, UINT count, UINT width, UINT height, DXGI_FORMAT format,
                            UINT flags);
void ExecuteCommandListsDetour(ID3D12CommandQueue* queue, UINT count, ID3D12CommandList* const* lists);

namespace {

constexpr uint32_t kDetourDrainMs = 2000;

// A non-finite value counts as absent.
double Option(const char* key, double fallback) {
    double value = Vantorel::GetOption(key, fallback);
    // std::clamp passes a NaN through, and converting one to uint64_t in InstallHooks would be
    // undefined, so such values are replaced here.
    return std::isfinite(value) ? value : fallback;
}

// A COM object starts with a pointer to its table of methods. The entry at the zero-based slot is
// the address of the method's code, which is what a detour needs.
void* Slot(void* object, size_t slot) { return (*static_cast<void***>(object))[slot]; }

bool Attach(void* target, void* detour, void** original) { return Vantorel::AttachDetour(target, detour, original); }

}  // namespace

OverlayGpu& Gpu() {
    static auto* gpu = new OverlayGpu();  // kept until the process ends
    return *gpu;
}

Hooks& HookState() {
    static Hooks hooks;
    return hooks;
}

// Never deleted, so the inFlight counter that RemoveHooks reads outlasts static destruction.
Timing& Times() {
    static auto* timing = new Timing();
    return *timing;
}

std::array<std::atomic<ID3D12CommandQueue*>, 32>& SeenQueues() {
    static std::array<std::atomic<ID3D12CommandQueue*>, 32> queues{};
    return queues;
}

// Each step runs only if the ones before it succeeded, and every path reaches the cleanup at the
// end. The addresses are stored only when the whole chain of steps worked, so a failed probe
// leaves the targets as they were.
bool ProbeVtables() {
    Win::WNDCLASSW probeClass{0, &Win::DefWindowProcW, nullptr, u"VantorelWebUIProbe"};
    bool registered = Win::RegisterClassW(&probeClass) != 0;
    Win::HWND window = Win::CreateWindowExW(0, u"VantorelWebUIProbe", u"", 0, nullptr);
    ID3D12Device* device = nullptr;
    ID3D12CommandQueue* queue = nullptr;
    IDXGIFactory4* factory = nullptr;
    IDXGISwapChain1* chain = nullptr;
    bool ok = window && SUCCEEDED(D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device)));
    D3D12_COMMAND_QUEUE_DESC qd = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
    ok = ok && SUCCEEDED(device->CreateCommandQueue(&qd, IID_PPV_ARGS(&queue)));
    ok = ok && SUCCEEDED(CreateDXGIFactory1(IID_PPV_ARGS(&factory)));
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    desc.Width = desc.Height = 64;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // Flip-model swap chains need at least two buffers and a single sample per pixel.
    desc.BufferCount = 2;
    desc.Scaling = DXGI_SCALING_STRETCH;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    // Under Direct3D 12 the first argument is the direct command queue, not the device.
    ok = ok && SUCCEEDED(factory->CreateSwapChainForHwnd(queue, window, &desc, nullptr, nullptr, &chain));
    if (ok) {
        Hooks& h = HookState();
        // Slots count inherited methods too: IUnknown has 0 to 2, IDXGIObject 3 to 6 and
        // IDXGIDeviceSubObject 7, so Present is 8.
        h.present = Slot(chain, 8);
        h.resizeBuffers = Slot(chain, 13);
        h.present1 = Slot(chain, 22);
        h.executeCommandLists = Slot(queue, 10);
    }
    // The window goes first, as a class cannot be unregistered while a window of it exists.
    if (window) Win::DestroyWindow(window);
    if (registered) Win::UnregisterClassW(u"VantorelWebUIProbe", nullptr);
    Drop(chain);
    Drop(factory);
    Drop(queue);
    Drop(device);
    return ok;
}

bool InstallHooks() {
    if (!ProbeVtables()) return false;
    OverlayGpu& g = Gpu();
    Timing& t = Times();
    // The option is in seconds: 1.5 gives 1500 ms, -5 gives 0 and 100000 is cut to one day,
    // 86400000 ms. Clamping comes before the conversion so that the product fits. These settings
    // are stored before the attaching, because a Present on another thread can enter a detour at
    // once.
    g.hiddenReleaseMs = static_cast<uint64_t>(std::clamp(Option("webui_hidden_release", 60), 0.0, 86400.0) * 1000);
    t.waitForQueue = Option("webui_release_drain", 0) > 0.5;
    t.neverDraw = Option("ui_hidden", 0) > 0.5;
    WebUI::Log("overlay: hidden release after " + std::to_string(g.hiddenReleaseMs) + " ms, wait " +
               (t.waitForQueue ? "queue" : "own frames") +
               (t.neverDraw ? ", web interface not drawn (ui_hidden=1)" : ""));
    Hooks& h = HookState();
    bool attached = Attach(h.present, reinterpret_cast<void*>(&PresentDetour), reinterpret_cast<void**>(&h.presentOriginal)) &&
                    Attach(h.present1, reinterpret_cast<void*>(&Present1Detour), reinterpret_cast<void**>(&h.present1Original)) &&
                    Attach(h.resizeBuffers, reinterpret_cast<void*>(&ResizeBuffersDetour), reinterpret_cast<void**>(&h.resizeOriginal));
    // Not part of the result: without this detour the function can still return true, and the null
    // original records that it is absent.
    if (!Attach(h.executeCommandLists, reinterpret_cast<void*>(&ExecuteCommandListsDetour),
                reinterpret_cast<void**>(&h.executeOriginal)))
        h.executeOriginal = nullptr;
    WebUI::Log(attached ? "Present hooks attached" : "Present hooks failed");
    return attached;
}

// Detaches, then waits (bounded) until no detour call is still running: a call that entered
// before the detach may still use the overlay's objects and the displaced code. Only then are
// the objects released.
void RemoveHooks() {
    Hooks& h = HookState();
    for (void* target : {h.present, h.present1, h.resizeBuffers, h.executeCommandLists}) {
        // A target is null when no probe has succeeded, which makes the call harmless without a
        // prior install.
        if (target) Vantorel::DetachDetour(target);
    }
    // The wait ends as soon as inFlight is 0. After 2000 ms the objects are left alone, because
    // releasing them under a running detour would pull them away in mid-use.
    if (!Win::WaitOnClock(kDetourDrainMs, [] { return Times().inFlight.load() == 0; })) {
        WebUI::Log("overlay: a detour is still running, its objects are kept");
        return;
    }
    // The plug-in is about to go: nothing of the overlay is left with the game's device.
    ReleaseEverything();
}

}  // namespace Overlay
