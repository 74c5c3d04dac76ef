#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/d3d12.h"
#include "platform/win/clock.h"
#include "platform/win/command_line.h"
#include "platform/win/temporary_machine.h"
#include "platform/win/window.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/shared_frame.h"
#include "plugin/webui/overlay/overlay.h"
#include "plugin/webui/shots/files.h"
#include "plugin/webui/shots/image.h"
#include "tests/support/in_process_loader.h"
#include "tools/gamehost/render_thread.h"

#include <wsl/wrladapter.h>

namespace {

using Clock = std::chrono::steady_clock;
using Microsoft::WRL::ComPtr;

constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The game's device, queue and a 1920 × 1080 BGRA swap chain with the overlay's detours on it.
class PresentingGame {
public:
    PresentingGame() {
        Win::SetCommandLine("\"C:\\game\\game.exe\" --vantorel-token=t");
        TestSupport::UseInProcessLoader();
        Overlay::InstallHooks();
        WebUI::SetVisible(true);
        D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device_));
        D3D12_COMMAND_QUEUE_DESC qd = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        device_->CreateCommandQueue(&qd, IID_PPV_ARGS(&queue_));
        device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence_));
        device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator_));
        device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator_.Get(), nullptr, IID_PPV_ARGS(&list_));
        list_->Close();
        ComPtr<IDXGIFactory4> factory;
        CreateDXGIFactory1(IID_PPV_ARGS(&factory));
        DXGI_SWAP_CHAIN_DESC1 d = {};
        d.Width = kWidth;
        d.Height = kHeight;
        d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        d.SampleDesc = {1, 0};
        d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        d.BufferCount = 3;
        d.Scaling = DXGI_SCALING_STRETCH;
        d.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        ComPtr<IDXGISwapChain1> chain;
        factory->CreateSwapChainForHwnd(queue_.Get(), reinterpret_cast<Win::HWND>(uintptr_t{0x1000}), &d, nullptr,
                                        nullptr, &chain);
        chain.As(&chain_);
        Submit();  // the overlay finds the game's queue among those it sees submitting
        Present();  // sets up for this size
        Finish();
        WebUI::ResizeFrame(WebUI::GetSharedFrame(), kWidth, kHeight);  // the browser lays out at it
    }
    ~PresentingGame() {
        Finish();
        Overlay::RemoveHooks();
    }

    // The browser painted rows [first, first + count) of the page, half-transparent.
    static void Paint(int32_t first, int32_t count, uint8_t shade) {
        WebUI::SharedFrame& frame = WebUI::GetSharedFrame();
        std::lock_guard lock(frame.mutex);
        std::memset(frame.pixels.data() + size_t(first) * frame.width * 4, shade, size_t(count) * frame.width * 4);
        frame.dirty = true;
        frame.x0 = 0, frame.y0 = first, frame.x1 = static_cast<int32_t>(frame.width), frame.y1 = first + count;
    }

    void Present() { chain_->Present(0, 0); }
    // The game's own (empty) work of a frame, through the queue's ExecuteCommandLists.
    void Submit() {
        ID3D12CommandList* lists[] = {list_.Get()};
        queue_->ExecuteCommandLists(1, lists);
    }

    // Whether the page shows in the middle of the next presented picture: a paint of one shade,
    // presented, must change the game's black there.
    bool DrawsThePage() {
        std::atomic<uint32_t> middle{0};
        Gpu::SetPresentObserver([&middle](const Gpu::PresentedImage& image) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, &image.bytes[(size_t{kHeight / 2} * kWidth + kWidth / 2) * 4], 4);
            middle = pixel;
        });
        Paint(0, kHeight, 0x80);
        Submit();
        Present();
        Finish();
        Gpu::SetPresentObserver(nullptr);
        return middle.load() != 0;
    }

    // Waits until the queue has run everything submitted so far: the composited frame included.
    void Finish() {
        queue_->Signal(fence_.Get(), ++fenceValue_);
        fence_->SetEventOnCompletion(fenceValue_, nullptr);
    }

private:
    ComPtr<ID3D12Device> device_;
    ComPtr<ID3D12CommandQueue> queue_;
    ComPtr<ID3D12Fence> fence_;
    ComPtr<ID3D12CommandAllocator> allocator_;
    ComPtr<ID3D12GraphicsCommandList> list_;
    UINT64 fenceValue_ = 0;
    ComPtr<IDXGISwapChain3> chain_;
};

PresentingGame& Game() {
    static Win::TemporaryMachine* machine = new Win::TemporaryMachine();
    static PresentingGame* game = new PresentingGame();
    (void)machine;
    return *game;
}

// The render thread's share of a frame whose page changed everywhere: one copy of the changed
// rows, recording and submission, against a memcpy of the same bytes in the same run ("ratio";
// the target is 2). "fence_ms" is the time until the composited frame has run on the queue.
void BM_PresentFullDirtyAgainstMemcpy(benchmark::State& state) {
    PresentingGame& game = Game();
    if (!game.DrawsThePage()) state.SkipWithError("the overlay drew nothing");
    std::vector<uint8_t> source(size_t{kWidth} * kHeight * 4, 0x80);
    std::vector<uint8_t> target(source.size());
    double present = 0, copy = 0, fence = 0;
    uint8_t shade = 0;
    for (auto _ : state) {
        PresentingGame::Paint(0, kHeight, shade += 2);
        game.Submit();
        Clock::time_point start = Clock::now();
        game.Present();
        Clock::time_point presented = Clock::now();
        game.Finish();
        Clock::time_point finished = Clock::now();
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        Clock::time_point copied = Clock::now();
        present += Seconds(presented - start);
        fence += Seconds(finished - presented);
        copy += Seconds(copied - finished);
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["present_ms"] = present * 1000 / n;
    state.counters["memcpy_ms"] = copy * 1000 / n;
    state.counters["ratio"] = present / copy;
    state.counters["fence_ms"] = fence * 1000 / n;
}
BENCHMARK(BM_PresentFullDirtyAgainstMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page that changed one row: the Present detour's time in microseconds.
void BM_PresentOneRowChanged(benchmark::State& state) {
    PresentingGame& game = Game();
    double present = 0;
    uint8_t shade = 0;
    for (auto _ : state) {
        PresentingGame::Paint(540, 1, shade += 2);
        game.Submit();
        Clock::time_point start = Clock::now();
        game.Present();
        present += Seconds(Clock::now() - start);
        game.Finish();
    }
    state.counters["present_us"] = present * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PresentOneRowChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The stand-in game as it runs: its render thread clears and presents a 1280 × 720 frame for each
// game frame at 60 per second and drops frames while the GPU lags behind, as a game does. For a few
// seconds with the page hidden, then as long with it shown: a page half-transparent everywhere (the
// most a page can cost to blend) with a band of it repainted every frame, as an animated page is.
// "fps" is the presented frames per second with the page, "fps_hidden" without it, "ratio" the
// first over the second (the target is at least 0.9).
class StandInGame {
public:
    StandInGame() {
        window_ = Win::CreateWindowExW(0, u"W2ViewportClass", u"Cyberpunk 2077", Win::WS_VISIBLE, nullptr);
        std::string error;
        started_ = render_.Start(window_, {}, error);
        Gpu::SetPresentObserver([this](const Gpu::PresentedImage& image) {
            if (image.width != kGameWidth) return;
            ++presented_;
            uint32_t middle = 0;
            std::memcpy(&middle, &image.bytes[(size_t{kGameHeight / 2} * kGameWidth + kGameWidth / 2) * 4], 4);
            middle_ = middle;
        });
    }
    ~StandInGame() {
        Gpu::SetPresentObserver(nullptr);
        render_.Stop();
        Win::DestroyWindow(window_);
    }

    bool Started() const { return started_; }
    // Game frames at 60 per second for `seconds`, `eachFrame` before each; the frames presented.
    uint64_t Play(double seconds, const std::function<void(int)>& eachFrame) {
        uint64_t before = presented_.load();
        auto next = Clock::now();
        int frames = static_cast<int>(seconds * 60);
        for (int frame = 0; frame < frames; ++frame) {
            eachFrame(frame);
            render_.Frame();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        return presented_.load() - before;
    }
    uint32_t Middle() const { return middle_.load(); }

    static constexpr uint32_t kGameWidth = 1280, kGameHeight = 720;

private:
    Win::HWND window_ = nullptr;
    GameHost::RenderThread render_;
    bool started_ = false;
    std::atomic<uint64_t> presented_{0};
    std::atomic<uint32_t> middle_{0};
};

void BM_StandInGameFramesWithThePageShown(benchmark::State& state) {
    Game();  // the overlay's detours are on, and it follows whichever swap chain presents
    StandInGame game;
    if (!game.Started()) return state.SkipWithError("the stand-in game's render thread did not start");
    constexpr uint32_t kBand = 24;
    auto shown = [](int frame) {
        uint32_t top = static_cast<uint32_t>(frame) * kBand % (StandInGame::kGameHeight - kBand);
        PresentingGame::Paint(static_cast<int32_t>(top), kBand, static_cast<uint8_t>(0x60 + frame % 32));
    };
    constexpr double kSeconds = 4;
    for (auto _ : state) {
        WebUI::SetVisible(false);
        double fpsHidden = static_cast<double>(game.Play(kSeconds, [](int) {})) / kSeconds;
        uint32_t clear = game.Middle();
        WebUI::SetVisible(true);
        // The overlay takes the game's swap chain once the other one has been quiet for 2 s, sets
        // up at its size, and the page is laid out at it, half-transparent everywhere.
        game.Play(3, [](int) {});
        WebUI::ResizeFrame(WebUI::GetSharedFrame(), StandInGame::kGameWidth, StandInGame::kGameHeight);
        PresentingGame::Paint(0, StandInGame::kGameHeight, 0x80);
        game.Play(0.5, [](int) {});
        if (game.Middle() == clear) return state.SkipWithError("the overlay drew nothing over the game");
        double fps = static_cast<double>(game.Play(kSeconds, shown)) / kSeconds;
        state.counters["fps_hidden"] = fpsHidden;
        state.counters["fps"] = fps;
        state.counters["ratio"] = fps / fpsHidden;
    }
}
BENCHMARK(BM_StandInGameFramesWithThePageShown)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The screenshot writer's work on a 3840 × 2160 FP16 frame: the downscale to 1280 × 720 with
// tone mapping, then the JPEG encode and write (the target is under 100 ms).
void BM_WriterDownscaleAndEncode4kFp16(benchmark::State& state) {
    constexpr uint32_t kW = 3840, kH = 2160;
    std::vector<uint16_t> pixels(size_t{kW} * kH * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(0x3000 + (i * 37) % 0x1000);
    Win::TemporaryMachine machine;
    const std::string path = machine.Windows(machine.Scratch() / "shot.jpg");
    for (auto _ : state) {
        Shots::Picture picture = Shots::Downscale(reinterpret_cast<const uint8_t*>(pixels.data()), kW, kH, kW * 8,
                                                  DXGI_FORMAT_R16G16B16A16_FLOAT);
        if (!Shots::EncodeJpeg(path, picture)) state.SkipWithError("the JPEG was not written");
    }
}
BENCHMARK(BM_WriterDownscaleAndEncode4kFp16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
