/*
 * Drives the overlay with a small Direct3D 12 game and checks the pictures shown, the reported
 * view size, the log lines and the overlay's counters. A typical test installs the hooks, makes
 * the page visible and presents one frame so that the overlay sets itself up on the chain; it then
 * paints into the shared frame as the browser would and presents again before reading a pixel.
 * Time comes from a steady clock that the tests advance themselves, so limits are checked to the
 * millisecond. Log lines and pictures arrive through callbacks and are kept under one mutex,
 * because some tests present or remove the hooks from other threads.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/d3d12.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/test_swap_chain.h"
#include "platform/win/clock.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/shared_frame.h"
#include "plugin/webui/overlay/gpu.h"
#include "plugin/webui/overlay/overlay.h"
#include "plugin/webui/shots/shots.h"
#include "tests/overlay/overlay_test_environment.h"

#include <wsl/wrladapter.h>

using Microsoft::WRL::ComPtr;
namespace fs = std::filesystem;

namespace {

// Red, green and blue differ, so swapped channels would show up in ShowsClear.
const float kClear[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// The game's side: its device and direct queue, and a frame cleared through its own list and
// submitted through ExecuteCommandLists (which the overlay watches), then presented.
class Game {
public:
    Game() {
        EXPECT_EQ(S_OK, D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device)));
        D3D12_COMMAND_QUEUE_DESC qd = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        EXPECT_EQ(S_OK, device->CreateCommandQueue(&qd, IID_PPV_ARGS(&queue)));
        EXPECT_EQ(S_OK, device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator_)));
        EXPECT_EQ(S_OK, device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator_.Get(), nullptr,
                                                  IID_PPV_ARGS(&list_)));
        // A command list is created open. Closing it here lets Draw start each frame with Reset,
        // which needs a closed list.
        list_->Close();
        EXPECT_EQ(S_OK, device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence_)));
        D3D12_DESCRIPTOR_HEAP_DESC hd = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        EXPECT_EQ(S_OK, device->CreateDescriptorHeap(&hd, IID_PPV_ARGS(&rtv_)));
    }

    ComPtr<IDXGISwapChain3> Chain(UINT width, UINT height, DXGI_FORMAT format, UINT buffers = 2) {
        return GpuTesting::MakeSwapChain(queue.Get(), width, height, format, buffers);
    }

    // The game's own picture in the current back buffer, left in PRESENT.
    void Draw(IDXGISwapChain3* chain) {
        ComPtr<ID3D12Resource> buffer;
        ASSERT_EQ(S_OK, chain->GetBuffer(chain->GetCurrentBackBufferIndex(), IID_PPV_ARGS(&buffer)));
        DXGI_SWAP_CHAIN_DESC desc;
        chain->GetDesc(&desc);
        D3D12_RENDER_TARGET_VIEW_DESC view = {};
        // A render target view needs a typed format, so a typeless back buffer is viewed through
        // its typed counterpart.
        view.Format = TypedView(desc.BufferDesc.Format);
        view.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
        device->CreateRenderTargetView(buffer.Get(), &view, rtv_->GetCPUDescriptorHandleForHeapStart());
        // The allocator may be reset only when the queue has finished its earlier commands.
        // Callers therefore run Finish after each Draw before drawing again.
        allocator_->Reset();
        list_->Reset(allocator_.Get(), nullptr);
        auto toTarget = CD3DX12_RESOURCE_BARRIER::Transition(buffer.Get(), D3D12_RESOURCE_STATE_PRESENT,
                                                             D3D12_RESOURCE_STATE_RENDER_TARGET);
        list_->ResourceBarrier(1, &toTarget);
        list_->ClearRenderTargetView(rtv_->GetCPUDescriptorHandleForHeapStart(), kClear, 0, nullptr);
        // A back buffer has to be back in the PRESENT state when Present is called.
        auto back = CD3DX12_RESOURCE_BARRIER::Transition(buffer.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                                                         D3D12_RESOURCE_STATE_PRESENT);
        list_->ResourceBarrier(1, &back);
        list_->Close();
        ID3D12CommandList* lists[] = {list_.Get()};
        queue->ExecuteCommandLists(1, lists);
    }

    // Waits until everything submitted so far has run.
    void Finish() {
        queue->Signal(fence_.Get(), ++fenceValue_);
        // With a null event the call itself blocks until the fence reaches the value. A test that
        // holds the queue must release it before calling Finish.
        fence_->SetEventOnCompletion(fenceValue_, nullptr);
    }

    // Gives a typeless format the typed one used both to draw into it and to read it back, so that
    // stored bits mean the same on both sides. The 16-bit layout is read as float and the others
    // as UNORM; a format that is already typed comes back unchanged.
    static DXGI_FORMAT TypedView(DXGI_FORMAT format) {
        switch (format) {
            case DXGI_FORMAT_R16G16B16A16_TYPELESS: return DXGI_FORMAT_R16G16B16A16_FLOAT;
            case DXGI_FORMAT_R10G10B10A2_TYPELESS: return DXGI_FORMAT_R10G10B10A2_UNORM;
            case DXGI_FORMAT_R8G8B8A8_TYPELESS: return DXGI_FORMAT_R8G8B8A8_UNORM;
            case DXGI_FORMAT_B8G8R8A8_TYPELESS: return DXGI_FORMAT_B8G8R8A8_UNORM;
            default: return format;
        }
    }

    ComPtr<ID3D12Device> device;
    ComPtr<ID3D12CommandQueue> queue;

private:
    ComPtr<ID3D12CommandAllocator> allocator_;
    ComPtr<ID3D12GraphicsCommandList> list_;
    ComPtr<ID3D12Fence> fence_;
    UINT64 fenceValue_ = 0;
    ComPtr<ID3D12DescriptorHeap> rtv_;
};

using Bgra = std::array<uint8_t, 4>;

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Discards faults left over from before, so that the check in TearDown counts only those
        // of this test.
        Gpu::TakeFaults();
        Gpu::SetSwapChainOptions({});
        Overlay::ResetForTesting();
        WebUI::ResetBridgeForTesting();
        WebUI::SetViewSize(1, 1);  // the next setup reports its size anew
        OverlayTesting::UseOptions("");
        // This callback and the present observer below capture the fixture, so TearDown has to
        // remove both before the fixture is destroyed.
        Vantorel::Log::SetSink([this](Vantorel::Log::Level, std::string_view line) {
            std::lock_guard lock(mutex_);
            log_.emplace_back(line);
        });
        Gpu::SetPresentObserver([this](const Gpu::PresentedImage& image) {
            std::lock_guard lock(mutex_);
            shown_[image.swapChain] = image;
        });
        Win::AdvanceSteadyClock(int64_t{10'000'000'000});
    }
    void TearDown() override {
        // The hooks go while the sink and the observer are still in place, so anything logged
        // during the removal is still recorded.
        Overlay::RemoveHooks();
        Overlay::ResetForTesting();
        Gpu::SetPresentObserver(nullptr);
        Vantorel::Log::SetSink({});
        Gpu::SetSwapChainOptions({});
        EXPECT_TRUE(Gpu::TakeFaults().empty());
    }

    void Install(const std::string& options = "") {
        // Removing first lets a test install again with other options. The ASSERT below ends only
        // this helper on failure, not the test that called it.
        Overlay::RemoveHooks();
        OverlayTesting::UseOptions(options);
        ASSERT_TRUE(Overlay::InstallHooks());
    }

    // One game frame: drawn, presented, run to its end; then `stepMs` of the game's clock.
    HRESULT Frame(IDXGISwapChain3* chain, int64_t stepMs = 16) {
        game_.Draw(chain);
        HRESULT hr = chain->Present(0, 0);
        game_.Finish();
        // The clock counts nanoseconds. It moves after the Present, so stepMs is the time between
        // this Present and the next one.
        Win::AdvanceSteadyClock(stepMs * 1'000'000);
        return hr;
    }

    // The browser paints one pixel (premultiplied BGRA); with `dirty` it is in the dirty box.
    static void Paint(uint32_t x, uint32_t y, Bgra color, bool dirty = true) {
        WebUI::SharedFrame& frame = WebUI::GetSharedFrame();
        std::lock_guard lock(frame.mutex);
        // Rows are packed without padding: in a frame 4 wide, pixel (3, 1) starts at byte (1 * 4 +
        // 3) * 4 = 28. There is no bounds check, so the frame must already have the size the
        // caller paints for, which is why tests present once before painting.
        std::copy(color.begin(), color.end(), frame.pixels.begin() + (size_t{y} * frame.width + x) * 4);
        if (!dirty) return;
        int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
        // The first pixel starts a box of one pixel. x1 and y1 are exclusive, so pixel (0, 0)
        // gives 0, 0, 1, 1.
        if (!frame.dirty) {
            frame.dirty = true;
            frame.x0 = x0, frame.y0 = y0, frame.x1 = x0 + 1, frame.y1 = y0 + 1;
            return;
        }
        // Later pixels stretch the box to cover both: painting x = 0 to 3 in one row ends with x0
        // = 0 and x1 = 4.
        frame.x0 = std::min(frame.x0, x0), frame.y0 = std::min(frame.y0, y0);
        frame.x1 = std::max(frame.x1, x0 + 1), frame.y1 = std::max(frame.y1, y0 + 1);
    }

    // The colour of a pixel of the chain's last shown picture, read through the typed view.
    Gpu::Color Shown(IDXGISwapChain3* chain, uint32_t x, uint32_t y) {
        std::lock_guard lock(mutex_);
        const Gpu::PresentedImage& image = shown_[chain];
        DXGI_FORMAT view = Game::TypedView(image.format);
        uint32_t texel = Gpu::TexelBytes(image.format);
        // Also fails for a chain that has shown nothing, because the lookup then creates an entry
        // with no bytes.
        EXPECT_LT(size_t{y * image.width + x} * texel, image.bytes.size());
        return Gpu::LoadTexel(&image.bytes[size_t{y * image.width + x} * texel], view);
    }
    uint64_t ShownCount(IDXGISwapChain3* chain) {
        std::lock_guard lock(mutex_);
        // Looking up a chain that was never shown creates a fresh entry, whose number is expected
        // to be 0.
        return shown_[chain].presentNumber;
    }
    bool ShowsClear(IDXGISwapChain3* chain, uint32_t x, uint32_t y) {
        Gpu::Color c = Shown(chain, x, y);
        // The tolerance covers rounding in the stored format: 0.25 becomes 64 / 255 = 0.251 with 8
        // bits. Alpha is not compared.
        return std::fabs(c.r - kClear[0]) < 0.01 && std::fabs(c.g - kClear[1]) < 0.01 &&
               std::fabs(c.b - kClear[2]) < 0.01;
    }

    size_t Lines(const std::string& part) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        // Counts lines that contain the text, not occurrences; a line with two matches adds one.
        for (const std::string& line : log_) n += line.find(part) != std::string::npos;
        return n;
    }
    std::string LogText() {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const std::string& line : log_) text += line + "\n";
        return text;
    }

    // With the queue held, a render thread presents four frames after the first: slots 1, 2
    // and 0 take three, the fourth finds slot 1 still in use and waits on the clock.
    std::thread PresentsWaitingForASlot(IDXGISwapChain3* chain) {
        // The caller gets the thread still blocked and must advance the clock before joining it.
        Gpu::HoldQueue(game_.queue.Get(), true);
        std::thread render([chain] {
            // Presents without Draw, which would reset the allocator while commands on the held
            // queue could still be using it.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(S_OK, chain->Present(0, 0));
        });
        // The limit uses real time because the simulated clock stands still here and could not end
        // the loop.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Win::ClockSleeperCount() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        return render;
    }

    static std::pair<uint32_t, uint32_t> ViewSize() {
        uint32_t w = 0, h = 0;
        WebUI::ViewSize(w, h);
        return {w, h};
    }

    Game game_;
    // Guards log_ and shown_, which the callbacks fill from whichever thread logs or presents. It
    // is not recursive, so nothing that may log can be called while it is held.
    std::mutex mutex_;
    std::vector<std::string> log_;
    // Holds just the latest picture of each chain; a new Present replaces the one before.
    std::map<const IDXGISwapChain*, Gpu::PresentedImage> shown_;
};

// The page's colour after the pixel stage: unchanged, or in mode 1 linear light at 2.5 × paper white.
std::array<double, 4> Shaded(Bgra page, bool scRgb) {
    // The page is stored as BGRA, so index 2 is red and index 0 is blue.
    std::array<double, 4> c = {page[2] / 255.0, page[1] / 255.0, page[0] / 255.0, page[3] / 255.0};
    if (!scRgb) return c;
    for (int k = 0; k < 3; ++k) {
        // The sRGB curve applies to straight colour, so alpha is divided out first and multiplied
        // back in afterwards. For {0, 0, 128, 128} the straight red is 1, which stays 1 in linear
        // light and ends as 0.502 * 2.5 = 1.255. A zero alpha gives 0 instead of a division by
        // zero.
        double s = c[3] > 0 ? c[k] / c[3] : 0;
        double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        c[k] = linear * c[3] * 2.5;
    }
    return c;
}

TEST_F(OverlayTest, ThePageIsBlendedOverTheFrameInEachBackBufferFormat) {
    struct Case {
        DXGI_FORMAT format;
        bool scRgb;
        double step;  // one level of the stored format
    };
    const Case cases[] = {
        {DXGI_FORMAT_B8G8R8A8_UNORM, false, 1 / 255.0},     {DXGI_FORMAT_B8G8R8A8_TYPELESS, false, 1 / 255.0},
        {DXGI_FORMAT_R8G8B8A8_UNORM, false, 1 / 255.0},     {DXGI_FORMAT_R8G8B8A8_TYPELESS, false, 1 / 255.0},
        {DXGI_FORMAT_R10G10B10A2_UNORM, false, 1 / 1023.0}, {DXGI_FORMAT_R10G10B10A2_TYPELESS, false, 1 / 1023.0},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, true, 2e-3},       {DXGI_FORMAT_R16G16B16A16_TYPELESS, true, 2e-3},
    };
    // Half-transparent red, opaque blue, fully transparent, and a mixed colour with partial alpha,
    // all premultiplied.
    const Bgra page[4] = {{0, 0, 128, 128}, {255, 0, 0, 255}, {0, 0, 0, 0}, {40, 80, 120, 200}};
    Install();
    WebUI::SetVisible(true);
    for (const Case& c : cases) {
        auto chain = game_.Chain(4, 1, c.format);
        Frame(chain.Get());  // sets up on this chain, the page all transparent
        ASSERT_EQ(ViewSize(), std::make_pair(4u, 1u));
        for (uint32_t x = 0; x < 4; ++x) Paint(x, 0, page[x]);
        Frame(chain.Get());
        // Page pixel 2 is fully transparent, so what is read there is the frame underneath with
        // the rounding of its format already in it.
        Gpu::Color under = Shown(chain.Get(), 2, 0);  // the game's own colour as stored
        const double dst[4] = {under.r, under.g, under.b, under.a};
        for (uint32_t x = 0; x < 4; ++x) {
            std::array<double, 4> src = Shaded(page[x], c.scRgb);
            Gpu::Color got = Shown(chain.Get(), x, 0);
            const double channels[4] = {got.r, got.g, got.b, got.a};
            for (int k = 0; k < 4; ++k) {
                // Premultiplied blending adds the source as it is and scales only the destination.
                // For red at pixel 0 in an 8-bit format: 0.502 + 0.251 * (1 - 0.502) = 0.627.
                double expected = src[k] + dst[k] * (1 - src[3]);
                // Fixed-point formats may be off by one stored level. Float precision depends on
                // the value, so the tolerance there is 0.2 percent with a floor of 0.001: an
                // expected 1.38 allows about 0.0028.
                double tolerance = c.scRgb ? std::max(c.step * expected, 1e-3) : c.step;
                EXPECT_NEAR(expected, channels[k], tolerance) << "format " << c.format << " x " << x << " k " << k;
            }
        }
        Overlay::ResetForTesting();  // the next format on a device of its own
        Install();
    }
}

TEST_F(OverlayTest, OnlyTheDirtyBoxIsUploadedAndAFrameOfAnotherSizeWaits) {
    Install();
    WebUI::SetVisible(true);
    auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    Frame(chain.Get());
    Paint(0, 0, {255, 0, 0, 255});
    Paint(3, 1, {0, 0, 255, 255}, false);  // changed, but outside what the browser reported
    Frame(chain.Get());
    EXPECT_NEAR(1.0, Shown(chain.Get(), 0, 0).b, 1e-6);
    // The dirty box covers just pixel (0, 0), so the change at (3, 1) stays in the shared frame
    // and the game's colour still shows.
    EXPECT_TRUE(ShowsClear(chain.Get(), 3, 1));

    // The browser lays out at another size while the back buffer keeps its own.
    WebUI::SharedFrame& frame = WebUI::GetSharedFrame();
    // The frame is now 5 x 2 while the back buffer is 4 x 2, so its pixels do not match the
    // overlay's texture and must not be copied.
    WebUI::ResizeFrame(frame, 5, 2);
    Paint(1, 0, {255, 0, 0, 255});
    Frame(chain.Get());
    EXPECT_TRUE(ShowsClear(chain.Get(), 1, 0));
    EXPECT_NEAR(1.0, Shown(chain.Get(), 0, 0).b, 1e-6);  // the texture keeps the last upload
    {
        std::lock_guard lock(frame.mutex);
        // The mark has to survive the skipped frame; clearing it would lose the paint made while
        // the sizes differed.
        EXPECT_TRUE(frame.dirty);
    }
    WebUI::ResizeFrame(frame, 4, 2);
    Frame(chain.Get());
    // With matching sizes the upload resumes. The resized frame has no blue at (0, 0), so the old
    // pixel disappears from the picture.
    EXPECT_TRUE(ShowsClear(chain.Get(), 0, 0));
}

TEST_F(OverlayTest, APresentPassesUntouchedWhenTestingOrWhileTheLockIsHeldElsewhere) {
    struct Case {
        UINT flags;
        bool lockHeld;
        bool shown;
    };
    // A test Present shows nothing at all, while a Present that finds the lock taken still shows
    // the game's frame, just without overlay work.
    const Case cases[] = {{DXGI_PRESENT_TEST, false, false}, {0, true, true}};
    Install();
    WebUI::SetVisible(true);
    for (const Case& c : cases) {
        auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
        std::mutex m;
        std::condition_variable cv;
        bool locked = false, done = false;
        std::thread holder;
        if (c.lockHeld) {
            holder = std::thread([&] {
                std::lock_guard overlayLock(Overlay::Gpu().lock);
                std::unique_lock lock(m);
                locked = true;
                cv.notify_all();
                // Waiting gives up m but keeps the overlay's lock, which stays taken until the
                // main thread sets done.
                cv.wait(lock, [&] { return done; });
            });
            std::unique_lock lock(m);
            // The Present below must not start before the other thread really owns the overlay's
            // lock.
            cv.wait(lock, [&] { return locked; });
        }
        game_.Draw(chain.Get());
        EXPECT_EQ(S_OK, chain->Present(0, c.flags));
        game_.Finish();
        if (holder.joinable()) {
            {
                std::lock_guard lock(m);
                done = true;
            }
            cv.notify_all();
            holder.join();
        }
        // No setup was tried, and the view size is still the 1 x 1 written by SetUp.
        EXPECT_EQ(0u, Overlay::Times().setupAttempts) << c.flags;
        EXPECT_EQ(std::make_pair(1u, 1u), ViewSize());
        EXPECT_EQ(c.shown ? 1u : 0u, ShownCount(chain.Get()));
    }
    auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    // An ordinary Present does set up, which shows that the hooks were working and that the two
    // cases were really skipped.
    Frame(chain.Get());
    EXPECT_EQ(std::make_pair(4u, 2u), ViewSize());
}

TEST_F(OverlayTest, AnotherChainIsIgnoredWhileTheFollowedOnePresentsThenTakenOver) {
    Install();
    WebUI::SetVisible(true);
    auto followed = game_.Chain(8, 4, DXGI_FORMAT_B8G8R8A8_UNORM);
    auto other = game_.Chain(6, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    Frame(followed.Get());
    // The followed chain presents every 1000 ms, and the other one comes 500 ms after it, so the
    // silence never reaches the takeover time.
    for (int i = 0; i < 3; ++i) {
        Frame(other.Get(), 500);
        Frame(followed.Get(), 500);
    }
    EXPECT_EQ(1u, Lines("overlay: present on another swap chain ignored (1)"));
    // Three Presents were ignored by now, but the second one does not write a line of its own.
    EXPECT_EQ(0u, Lines("ignored (2)"));
    EXPECT_EQ(std::make_pair(8u, 4u), ViewSize());

    // The followed chain falls silent; from 2000 ms on the other one takes over.
    Frame(other.Get(), 1499);  // 500 ms after the followed chain's last Present
    Frame(other.Get(), 1);     // 1999 ms
    EXPECT_EQ(0u, Lines("overlay: moving to another swap chain"));
    Frame(other.Get());  // 2000 ms
    EXPECT_EQ(1u, Lines("overlay: moving to another swap chain")) << LogText();
    EXPECT_EQ(std::make_pair(6u, 2u), ViewSize());
    EXPECT_EQ(1u, Lines("overlay on swap chain"));  // device, queue and pipeline of the first
    Paint(5, 1, {255, 0, 0, 255});
    Frame(other.Get());
    EXPECT_NEAR(1.0, Shown(other.Get(), 5, 1).b, 1e-6);
    // The old chain resized freely: the overlay holds none of its buffers.
    EXPECT_EQ(S_OK, followed->ResizeBuffers(0, 16, 8, DXGI_FORMAT_UNKNOWN, 0));
}

TEST_F(OverlayTest, AResizeOfTheFollowedChainReleasesItsBuffersAndTheNextPresentReportsTheSize) {
    Install();
    WebUI::SetVisible(true);
    auto chain = game_.Chain(8, 4, DXGI_FORMAT_B8G8R8A8_UNORM, 3);
    Frame(chain.Get());
    Frame(chain.Get());
    // A count of 0 and the UNKNOWN format keep the present ones. DXGI refuses to resize while a
    // back buffer is still referenced, so S_OK shows that the overlay let go of them inside this
    // call.
    EXPECT_EQ(S_OK, chain->ResizeBuffers(0, 12, 6, DXGI_FORMAT_UNKNOWN, 0));
    Frame(chain.Get());
    EXPECT_EQ(std::make_pair(12u, 6u), ViewSize());
    // The pixel lies outside the old 8 x 4 area, so it can only appear if the overlay's texture
    // has the new size as well.
    Paint(11, 5, {0, 255, 0, 255});
    Frame(chain.Get());
    EXPECT_NEAR(1.0, Shown(chain.Get(), 11, 5).g, 1e-6);
}

TEST_F(OverlayTest, AHiddenPageReleasesTheChainObjectsAfterTheOptionsTime) {
    struct Case {
        const char* options;
        uint64_t releaseMs;
    };
    // Covers the default, zero, a negative value raised to 0, a fraction of a second, a value cut
    // to one day, and infinity, which falls back to the default 60 seconds.
    const Case cases[] = {
        {"", 60000},
        {"webui_hidden_release=0\n", 0},
        {"webui_hidden_release=-5\n", 0},
        {"webui_hidden_release=1.5\n", 1500},
        {"webui_hidden_release=100000\n", 86400000},
        {"webui_hidden_release=inf\n", 60000},
    };
    for (const Case& c : cases) {
        Overlay::ResetForTesting();
        Install(c.options);
        EXPECT_EQ(1u, Lines("overlay: hidden release after " + std::to_string(c.releaseMs) + " ms, wait own frames"))
            << c.options;
        WebUI::SetVisible(true);
        auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
        Frame(chain.Get(), 0);  // last visible now
        WebUI::SetVisible(false);
        // The next Present comes exactly at the limit and must not release yet; the one after it,
        // 1 ms later, must. With 60000 ms the release happens at 60001.
        Win::AdvanceSteadyClock(int64_t(c.releaseMs) * 1'000'000);
        Frame(chain.Get(), 1);
        EXPECT_EQ(0u, Lines("overlay: hidden, GPU resources released")) << c.options;
        Frame(chain.Get(), 1);
        EXPECT_EQ(1u, Lines("overlay: hidden, GPU resources released")) << c.options;
        uint64_t attempts = Overlay::Times().setupAttempts;
        // Succeeds only if the release also dropped the references to the back buffers.
        EXPECT_EQ(S_OK, chain->ResizeBuffers(0, 6, 2, DXGI_FORMAT_UNKNOWN, 0));
        Frame(chain.Get());
        EXPECT_EQ(attempts, Overlay::Times().setupAttempts);  // no setup while hidden
        WebUI::SetVisible(true);
        // Showing the page again costs exactly one new setup, which picks up the size changed
        // while it was hidden.
        Frame(chain.Get());
        EXPECT_EQ(attempts + 1, Overlay::Times().setupAttempts);
        EXPECT_EQ(std::make_pair(6u, 2u), ViewSize());
        Overlay::RemoveHooks();
        // Locked only after RemoveHooks, which can log; the sink takes the same mutex and would
        // block. The log is cleared because Lines would otherwise count the lines of earlier
        // cases.
        std::lock_guard lock(mutex_);
        log_.clear();
    }
}

TEST_F(OverlayTest, APageHiddenFromTheStartIsSetUpOnceForItsSizeThenReleased) {
    Install("webui_release_drain=1\nui_hidden=0\n");
    EXPECT_EQ(1u, Lines("overlay: hidden release after 60000 ms, wait queue"));
    auto chain = game_.Chain(10, 4, DXGI_FORMAT_B8G8R8A8_UNORM);
    // The page was never made visible, yet the first Present sets up once, because the host needs
    // the size before it creates the browser.
    Frame(chain.Get());
    EXPECT_EQ(std::make_pair(10u, 4u), ViewSize());
    EXPECT_EQ(0u, Lines("hidden, GPU resources released"));
    // Released at the next Present, 16 ms later: the 60000 ms count from the last time the page
    // was visible, and here there was none.
    Frame(chain.Get());
    EXPECT_EQ(1u, Lines("hidden, GPU resources released"));
    for (int i = 0; i < 3; ++i) Frame(chain.Get());
    EXPECT_EQ(1u, Overlay::Times().setupAttempts);
    EXPECT_EQ(1u, Lines("hidden, GPU resources released"));
}

TEST_F(OverlayTest, TheQueueIsFoundInsideTheSwapChainOrGivenByIt) {
    struct Case {
        Gpu::SwapChainOptions options;
        const char* found;  // the log line, or null when GetDevice gives the queue
    };
    // The logged offset is the slot times the 8 bytes of a pointer: 40 gives 320, 100 gives 800
    // and 511 gives 4088. In the last case no slot holds the queue and GetDevice returns it.
    const Case cases[] = {
        {{40, false}, "overlay: present queue found inside the swap chain at +320"},
        {{100, false}, "overlay: present queue found inside the swap chain at +800"},
        {{511, false}, "overlay: present queue found inside the swap chain at +4088"},
        {{0, true}, nullptr},
    };
    for (const Case& c : cases) {
        Overlay::ResetForTesting();
        Install();
        WebUI::SetVisible(true);
        // Set after Install, so that the probe's own swap chain is made with the default options,
        // and put back as soon as the test's chain exists.
        Gpu::SetSwapChainOptions(c.options);
        auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
        Gpu::SetSwapChainOptions({});
        Frame(chain.Get());
        EXPECT_EQ(std::make_pair(4u, 2u), ViewSize()) << c.options.queueSlot;
        EXPECT_EQ(1u, Lines(c.found ? c.found : "overlay on swap chain")) << LogText();
        EXPECT_EQ(c.found ? 1u : 0u, Lines("present queue found")) << c.options.queueSlot;
        Paint(0, 1, {0, 255, 0, 255});
        Frame(chain.Get());
        EXPECT_NEAR(1.0, Shown(chain.Get(), 0, 1).g, 1e-6) << c.options.queueSlot;
        // Each case uses a 4 x 2 chain, so without this a case that reported nothing would pass on
        // the size left by the one before.
        WebUI::SetViewSize(1, 1);
        std::lock_guard lock(mutex_);
        log_.clear();
    }
}

TEST_F(OverlayTest, SixHundredFailedQueueDiscoveriesTurnTheOverlayOff) {
    Install();
    WebUI::SetVisible(true);
    // Neither a slot nor GetDevice gives the queue, so every setup attempt fails.
    Gpu::SetSwapChainOptions({0, false});
    auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    for (int i = 0; i < 599; ++i) Frame(chain.Get(), 1);
    EXPECT_EQ(0u, Lines("drawing disabled"));
    EXPECT_EQ(599u, Overlay::Times().setupAttempts);
    Frame(chain.Get(), 1);
    EXPECT_EQ(1u, Lines("overlay: the swap chain does not give its command queue, drawing disabled"));
    for (int i = 0; i < 5; ++i) Frame(chain.Get(), 1);
    // The five further Presents try nothing, so the count stays at the 600 that turned the drawing
    // off.
    EXPECT_EQ(600u, Overlay::Times().setupAttempts);
    EXPECT_EQ(std::make_pair(1u, 1u), ViewSize());
    EXPECT_EQ(605u, ShownCount(chain.Get()));  // the game's frames go on
}

TEST_F(OverlayTest, ARemovedDeviceIsReportedOnce) {
    Install();
    WebUI::SetVisible(true);
    auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    Frame(chain.Get());
    Gpu::RemoveDevice(game_.device.Get(), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(DXGI_ERROR_DEVICE_REMOVED, Frame(chain.Get()));
    EXPECT_EQ(DXGI_ERROR_DEVICE_REMOVED, Frame(chain.Get()));
    // 887a0005 is DXGI_ERROR_DEVICE_REMOVED. The failing Present is the second frame, hence frame
    // 2; the third fails in the same way but adds no line.
    EXPECT_EQ(1u, Lines("overlay: device removed after Present, hr 887a0005 reason 887a0005, visible 1 ready 1 frame 2"))
        << LogText();
    EXPECT_EQ(1u, Lines("device removed"));
}

TEST_F(OverlayTest, ASlotStillInUseAfter100MsSkipsTheOverlayButNotTheFrame) {
    Install();
    WebUI::SetVisible(true);
    auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    Frame(chain.Get());  // slot 0, done
    std::thread render = PresentsWaitingForASlot(chain.Get());
    ASSERT_EQ(1u, Win::ClockSleeperCount());
    // At 99 ms the render thread must still be waiting; the next millisecond reaches the limit of
    // 100 and lets it go on.
    Win::AdvanceSteadyClock(99'000'000);
    EXPECT_EQ(1u, Win::ClockSleeperCount());
    Win::AdvanceSteadyClock(1'000'000);
    render.join();
    {
        std::lock_guard lock(Overlay::Gpu().lock);
        // The frames that drew took slots 0, 1, 2 and 0, which leaves 1 as the next. A fifth use
        // would have moved it to 2.
        EXPECT_EQ(1u, Overlay::Gpu().ringIndex);  // the fourth frame used no slot
    }
    Gpu::HoldQueue(game_.queue.Get(), false);
    game_.Finish();
    // One frame from the start and four from the render thread: the skipped overlay cost no
    // picture.
    EXPECT_EQ(5u, ShownCount(chain.Get()));
}

TEST_F(OverlayTest, RemovingTheHooksWaitsForAPresentStillInsideTheOverlay) {
    Install();
    WebUI::SetVisible(true);
    auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    Frame(chain.Get());
    std::thread render = PresentsWaitingForASlot(chain.Get());
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        Overlay::RemoveHooks();
        removed = true;
    });
    while (Win::ClockSleeperCount() < 2 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_EQ(2u, Win::ClockSleeperCount());  // the Present and the removal both wait
    EXPECT_FALSE(removed);
    Gpu::HoldQueue(game_.queue.Get(), false);
    // Ends the Present's wait for a slot while staying far below the 2000 ms the removal allows,
    // so RemoveHooks goes on to release the objects.
    Win::AdvanceSteadyClock(100'000'000);
    render.join();
    remover.join();
    EXPECT_TRUE(removed);
    EXPECT_EQ(0u, Lines("still running"));
    EXPECT_EQ(nullptr, Overlay::Gpu().device);  // released once nothing could use it
    EXPECT_EQ(S_OK, chain->ResizeBuffers(0, 8, 4, DXGI_FORMAT_UNKNOWN, 0));
}

TEST_F(OverlayTest, ABackBufferBeyondTheEighthGetsNoOverlay) {
    Install();
    WebUI::SetVisible(true);
    auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM, 10);
    Frame(chain.Get());
    Paint(2, 1, {255, 0, 0, 255});
    for (UINT i = 1; i < 10; ++i) {
        // Read before the frame, because Present moves on to the next back buffer.
        UINT index = chain->GetCurrentBackBufferIndex();
        Frame(chain.Get());
        // The opaque blue pixel makes ShowsClear false wherever the page is drawn. Indices 0 to 7
        // are expected to show it; 8 and 9 show the game's bare frame.
        EXPECT_EQ(index < 8, !ShowsClear(chain.Get(), 2, 1)) << "back buffer " << index;
    }
}

// Shots of the bare frame also while the page is not drawn: hidden by the option, or hidden
// after its objects were released.
TEST_F(OverlayTest, ShotsAreTakenWhileThePageIsNotDrawn) {
    struct Case {
        const char* options;
        bool visible;
        const char* tag;
    };
    // The order matters: the log is not cleared between the cases, so the one that expects no
    // release line has to run first.
    const Case cases[] = {
        {"ui_hidden=1\n", true, "never_drawn"},
        {"webui_hidden_release=0\n", false, "after_release"},
    };
    for (const Case& c : cases) {
        Overlay::ResetForTesting();
        Install(c.options);
        WebUI::SetVisible(true);
        auto chain = game_.Chain(4, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
        Frame(chain.Get());
        Paint(1, 1, {255, 0, 0, 255});
        WebUI::SetVisible(c.visible);
        // With a release time of 0 this Present, 16 ms after the last visible one, already
        // releases the objects. The next one runs with nothing set up.
        Frame(chain.Get());
        Frame(chain.Get());
        EXPECT_TRUE(ShowsClear(chain.Get(), 1, 1)) << c.tag;
        EXPECT_EQ(c.visible ? 0u : 1u, Lines("hidden, GPU resources released")) << c.tag;
        Win::AdvanceSteadyClock(int64_t{1'000'000'000});
        Shots::Request(c.tag);
        Frame(chain.Get());
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The line with the file name may come after Frame has returned, so it is polled for, with
        // a limit in real time.
        while (Lines(std::string("_") + c.tag + ".jpg") == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        EXPECT_EQ(1u, Lines(std::string("_") + c.tag + ".jpg")) << LogText();
        Overlay::RemoveHooks();
    }
}

}  // namespace
