#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/d3d12.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/shots/capture.h"
#include "plugin/webui/shots/files.h"
#include "plugin/webui/shots/image.h"
#include "plugin/webui/shots/shots.h"
#include "tests/overlay/overlay_test_environment.h"
#include "tests/support/rgb_picture.h"

#include <wsl/wrladapter.h>

using Microsoft::WRL::ComPtr;
namespace fs = std::filesystem;

namespace {

using OverlayTesting::ShotsHostFolder;

TEST(ShotsImage, HalfFloatsToneMapToSrgbBytes) {
    struct Case {
        uint16_t half;
        uint8_t byte;
        const char* what;
    };
    const Case cases[] = {
        {0x0000, 0, "0"},     {0x3C00, 170, "1.0"},
        {0x4000, 231, "2.0"}, {0x4100, 243, "2.5, paper white"},
        {0x4900, 254, "10"},  {0x7BFF, 255, "the largest half"},
        {0xBC00, 0, "-1"},    {0x7C00, 0, "+inf"},
        {0xFC00, 0, "-inf"},  {0x7E00, 0, "not a number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.byte, Shots::HalfToSrgb8(c.half)) << c.what;
}

TEST(ShotsImage, DownscaleFitsIn1280By720AndNeverGrows) {
    struct Case {
        uint32_t width, height, outWidth, outHeight;
    };
    const Case cases[] = {
        {3840, 2160, 1280, 720}, {1920, 1200, 1152, 720}, {800, 600, 800, 600},
        {1280, 720, 1280, 720},  {2560, 4, 1280, 2},      {5000, 1, 1280, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(size_t{c.width} * c.height * 4, 7);
        Shots::Picture p = Shots::Downscale(pixels.data(), c.width, c.height, c.width * 4, 87);
        EXPECT_EQ(c.outWidth, p.width) << c.width << "x" << c.height;
        EXPECT_EQ(c.outHeight, p.height) << c.width << "x" << c.height;
        EXPECT_EQ(size_t{(c.outWidth * 3 + 3) / 4 * 4} * c.outHeight, p.rows.size());
    }
}

// Four source levels per format, as bytes the format stores, and the red, green and blue they read
// as.
struct Level {
    uint8_t stored[8];
    uint8_t r, g, b;
};

TEST(ShotsImage, EachFormatAveragesItsBoxesIntoBgr) {
    struct Case {
        uint32_t format;
        uint32_t bytesPerPixel;
        Level levels[4];
    };
    const Case cases[] = {
        {87,
         4,
         {{{10, 20, 30, 255}, 30, 20, 10},
          {{11, 21, 31, 0}, 31, 21, 11},
          {{200, 0, 7, 9}, 7, 0, 200},
          {{1, 2, 3, 4}, 3, 2, 1}}},
        {28,
         4,
         {{{10, 20, 30, 255}, 10, 20, 30},
          {{11, 21, 31, 0}, 11, 21, 31},
          {{200, 0, 7, 9}, 200, 0, 7},
          {{1, 2, 3, 4}, 1, 2, 3}}},
        // 10-bit fields: red 0x3FF, green 0x200 | 3, blue 0x004 -> 255, 128, 1 in their top bits
        {24,
         4,
         {{{0xFF, 0x0F, 0x48, 0x00}, 255, 128, 1},
          {{0, 0, 0, 0}, 0, 0, 0},
          {{0, 0, 0, 0}, 0, 0, 0},
          {{0, 0, 0, 0}, 0, 0, 0}}},
        {10,
         8,
         {{{0x00, 0x3C, 0x00, 0x40, 0x00, 0x41, 0, 0}, 170, 231, 243},
          {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
          {{0x00, 0x49, 0x00, 0xBC, 0x00, 0x7C, 0, 0}, 254, 0, 0},
          {{0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0, 0}, 170, 170, 170}}},
    };
    const uint32_t width = 2560, height = 4;  // halves both ways: 2 x 2 boxes
    for (const Case& c : cases) {
        uint32_t pitch = width * c.bytesPerPixel + 64;
        std::vector<uint8_t> pixels(size_t{pitch} * height, 0xEE);
        auto levelAt = [](uint32_t x, uint32_t y) { return (x * 3 + y) % 4; };
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                std::memcpy(&pixels[y * pitch + x * c.bytesPerPixel],
                            c.levels[levelAt(x, y)].stored, c.bytesPerPixel);
            }
        }
        Shots::Picture p = Shots::Downscale(pixels.data(), width, height, pitch, c.format);
        ASSERT_EQ(1280u, p.width);
        ASSERT_EQ(2u, p.height);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 1280; ++x) {
                uint32_t sum[3] = {};
                for (uint32_t sy = 2 * y; sy < 2 * y + 2; ++sy) {
                    for (uint32_t sx = 2 * x; sx < 2 * x + 2; ++sx) {
                        const Level& l = c.levels[levelAt(sx, sy)];
                        sum[0] += l.b;
                        sum[1] += l.g;
                        sum[2] += l.r;
                    }
                }
                const uint8_t* out = &p.rows[y * p.Pitch() + x * 3];
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(sum[k] / 4, out[k])
                        << "format " << c.format << " at " << x << "," << y;
            }
        }
    }
}

TEST(ShotsFiles, TagsAreSanitisedAndNamesDated) {
    struct Case {
        std::string tag, clean;
    };
    const Case cases[] = {
        {"f11", "f11"},
        {"a b/c\\d", "a_b_c_d"},
        {"caf\xc3\xa9", "caf__"},
        {"", "shot"},
        {std::string(45, 'x'), std::string(40, 'x')},
        {"keep_-this", "keep_-this"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.clean, Shots::SanitizeTag(c.tag)) << c.tag;
    Win::SYSTEMTIME t = {2026, 1, 1, 5, 7, 8, 9, 4};
    EXPECT_EQ("C:\\s\\2026-01-05\\070809_004_a_b.jpg", Shots::FilePath("C:\\s", t, "a b"));
    EXPECT_EQ("C:\\my shots", Shots::Folder());  // quotes honoured: the blank stays in the name
}

void Touch(const fs::path& file, int age) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1000 - age));
}

TEST(ShotsFiles, PruningKeepsTheNewest500OfTheWritersOwnFiles) {
    fs::path root = OverlayTesting::DriveC() / "prune";
    // 503 shots: the three oldest, alone in their day folder, go.
    Touch(root / "2026-01-01" / "000000_000_old.jpg", 0);
    Touch(root / "2026-01-01" / "000000_001_old.jpg", 1);
    Touch(root / "2026-01-02" / "000000_002_old.jpg", 2);
    for (int i = 0; i < 500; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "1200%02d_%03d_new.jpg", i / 100, i % 100);
        Touch(root / "2026-01-03" / name, 10 + i);
    }
    // Foreign files, all older than every shot: never touched.
    const fs::path foreign[] = {
        root / "notes.jpg",
        root / "000000_000_loose.jpg",
        root / "holiday" / "000000_000_x.jpg",
        root / "2026-01-03" / "picture.jpg",
        root / "2026-01-03" / "000000_000_a.jpeg",
        root / "2026-01-02" / "keep.txt",
    };
    for (const fs::path& f : foreign)
        Touch(f, -100);

    Shots::Prune("C:\\prune");

    EXPECT_FALSE(fs::exists(root / "2026-01-01"));  // emptied: removed
    EXPECT_FALSE(fs::exists(root / "2026-01-02" / "000000_002_old.jpg"));
    EXPECT_TRUE(fs::exists(root / "2026-01-02"));  // still holds a foreign file
    for (const fs::path& f : foreign)
        EXPECT_TRUE(fs::exists(f)) << f;
    size_t shots = 0;
    for (const auto& e : fs::directory_iterator(root / "2026-01-03"))
        shots += e.path().filename().string().ends_with("_new.jpg");
    EXPECT_EQ(500u, shots);
}

// ---- The capture on the stand-in graphics runtime, with the steady clock driven. ----

// The host file behind a "[shot] <path>" line.
fs::path HostFile(const std::string& line) {
    return Win::ToHostPath(line.substr(7)).value_or(fs::path());
}

struct Submission {
    int64_t atNs;
};

std::mutex submissionsMutex;
std::vector<Submission> submissions;

void RecordingExecute(ID3D12CommandQueue* queue, UINT count, ID3D12CommandList* const* lists) {
    {
        std::lock_guard lock(submissionsMutex);
        submissions.push_back({Win::SteadyClockNs()});
    }
    queue->ExecuteCommandLists(count, lists);
}

class ShotsCapture : public ::testing::Test {
protected:
    void SetUp() override {
        Gpu::TakeFaults();
        Shots::TakeRequests();
        Shots::Series(0, "");
        Vantorel::Log::SetSink([this](Vantorel::Log::Level, std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        });
        fs::remove_all(ShotsHostFolder());
        {
            std::lock_guard lock(submissionsMutex);
            submissions.clear();
        }
        Win::AdvanceSteadyClock(int64_t{10'000'000'000});  // well after any earlier test's captures
        ASSERT_EQ(S_OK, D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device_)));
        D3D12_COMMAND_QUEUE_DESC qd = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0,
                                       D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        ASSERT_EQ(S_OK, device_->CreateCommandQueue(&qd, IID_PPV_ARGS(&queue_)));
    }
    void TearDown() override {
        WaitForWriter();
        Vantorel::Log::SetSink({});
        EXPECT_TRUE(Gpu::TakeFaults().empty());
    }

    ComPtr<ID3D12Resource> BackBuffer(UINT width, UINT height, DXGI_FORMAT format,
                                      const float color[4]) {
        CD3DX12_HEAP_PROPERTIES heap(D3D12_HEAP_TYPE_DEFAULT);
        auto d = CD3DX12_RESOURCE_DESC::Tex2D(format, width, height, 1, 1);
        ComPtr<ID3D12Resource> r;
        EXPECT_EQ(S_OK, device_->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &d,
                                                         D3D12_RESOURCE_STATE_RENDER_TARGET,
                                                         nullptr, IID_PPV_ARGS(&r)));
        ComPtr<ID3D12DescriptorHeap> rtv;
        D3D12_DESCRIPTOR_HEAP_DESC hd = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1,
                                         D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        EXPECT_EQ(S_OK, device_->CreateDescriptorHeap(&hd, IID_PPV_ARGS(&rtv)));
        device_->CreateRenderTargetView(r.Get(), nullptr,
                                        rtv->GetCPUDescriptorHandleForHeapStart());
        ComPtr<ID3D12CommandAllocator> allocator;
        ComPtr<ID3D12GraphicsCommandList> list;
        ComPtr<ID3D12Fence> fence;
        EXPECT_EQ(S_OK, device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                                        IID_PPV_ARGS(&allocator)));
        EXPECT_EQ(S_OK, device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT,
                                                   allocator.Get(), nullptr, IID_PPV_ARGS(&list)));
        EXPECT_EQ(S_OK, device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)));
        list->ClearRenderTargetView(rtv->GetCPUDescriptorHandleForHeapStart(), color, 0, nullptr);
        auto b = CD3DX12_RESOURCE_BARRIER::Transition(r.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                                                      D3D12_RESOURCE_STATE_PRESENT);
        list->ResourceBarrier(1, &b);
        list->Close();
        ID3D12CommandList* lists[] = {list.Get()};
        queue_->ExecuteCommandLists(1, lists);
        queue_->Signal(fence.Get(), 1);
        fence->SetEventOnCompletion(1, nullptr);
        return r;
    }

    std::vector<std::string> ShotLines() {
        std::lock_guard lock(logMutex_);
        std::vector<std::string> lines;
        for (const std::string& l : log_) {
            if (l.rfind("[shot] ", 0) == 0)
                lines.push_back(l);
        }
        return lines;
    }
    // Files written or reported as not written: one answer per submitted copy.
    size_t Written() {
        size_t n = 0;
        for (const std::string& l : ShotLines())
            n += l.rfind("[shot] series ", 0) != 0;
        return n;
    }
    size_t Submitted() {
        std::lock_guard lock(submissionsMutex);
        return submissions.size();
    }
    // The writer answers every submitted copy with a file (or a warning) within seconds.
    void WaitForWriter() {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Written() < Submitted() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    }
    // One frame: a capture chance, then `stepMs` of the game's clock.
    void Frame(ID3D12Resource* buffer, int64_t stepMs) {
        Shots::Capture(device_.Get(), queue_.Get(), buffer, &RecordingExecute);
        WaitForWriter();
        Win::AdvanceSteadyClock(stepMs * 1'000'000);
    }
    std::vector<int64_t> SubmissionGapsMs() {
        std::lock_guard lock(submissionsMutex);
        std::vector<int64_t> gaps;
        for (size_t i = 1; i < submissions.size(); ++i)
            gaps.push_back((submissions[i].atNs - submissions[i - 1].atNs) / 1'000'000);
        return gaps;
    }

    ComPtr<ID3D12Device> device_;
    ComPtr<ID3D12CommandQueue> queue_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

// At unload the writer ends with the shot it was handed written, and a later capture (a plug-in
// loaded again) starts it anew.
TEST_F(ShotsCapture, StoppingTheWriterWritesTheShotInHandAndACaptureStartsItAgain) {
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    auto buffer = BackBuffer(64, 36, DXGI_FORMAT_B8G8R8A8_UNORM, grey);
    Shots::Request("before");
    Shots::Capture(device_.Get(), queue_.Get(), buffer.Get(), &RecordingExecute);
    Shots::StopWriter();
    ASSERT_EQ(1u, Submitted());
    EXPECT_EQ(1u, Written()) << "written before the stop returned";
    Win::AdvanceSteadyClock(600'000'000);
    Shots::Request("after");
    Frame(buffer.Get(), 100);
    EXPECT_EQ(2u, Submitted());
    EXPECT_EQ(2u, Written());
}

TEST_F(ShotsCapture, SeventeenRequestsGiveSixteenFilesHalfASecondApartInOrder) {
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    auto buffer = BackBuffer(64, 36, DXGI_FORMAT_B8G8R8A8_UNORM, grey);
    for (int i = 0; i < 17; ++i)
        Shots::Request("r" + std::to_string(100 + i));
    for (int frame = 0; frame < 120; ++frame)
        Frame(buffer.Get(), 100);
    ASSERT_EQ(16u, Submitted());
    for (int64_t gap : SubmissionGapsMs())
        EXPECT_GE(gap, 500);
    auto lines = ShotLines();
    ASSERT_EQ(16u, lines.size());
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(lines[i].ends_with("_r" + std::to_string(100 + i) + ".jpg")) << lines[i];
    TestSupport::RgbPicture d = TestSupport::ReadJpeg(HostFile(lines[0]));
    ASSERT_EQ(64, d.width);
    ASSERT_EQ(36, d.height);
    for (uint8_t v : d.rgb)
        ASSERT_NEAR(128, v, 4);
}

TEST_F(ShotsCapture, ASeriesRunsNoFasterThanEveryHalfSecondAndStopsOnZeroOrNotANumber) {
    const float black[4] = {0, 0, 0, 1};
    auto buffer = BackBuffer(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, black);
    Shots::Series(0.2f, "");
    for (int frame = 0; frame < 30; ++frame)
        Frame(buffer.Get(), 100);
    EXPECT_EQ(6u, Submitted());  // at 0, 0.5, ..., 2.5 s
    for (int64_t gap : SubmissionGapsMs())
        EXPECT_EQ(500, gap);
    Shots::Series(NAN, "x");
    for (int frame = 0; frame < 10; ++frame)
        Frame(buffer.Get(), 100);
    EXPECT_EQ(6u, Submitted());
    auto lines = ShotLines();
    EXPECT_EQ("[shot] series series every 0.50 s", lines.front());
    EXPECT_EQ("[shot] series x every 0.00 s", lines.back());
    EXPECT_TRUE(lines[1].ends_with("_series.jpg")) << lines[1];
}

TEST_F(ShotsCapture, ARequestGoesBeforeTheSeriesWhichKeepsItsDueTime) {
    const float black[4] = {0, 0, 0, 1};
    auto buffer = BackBuffer(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, black);
    Shots::Series(2.0f, "s");
    Frame(buffer.Get(), 600);  // series at 0 s, next due at 2 s
    Shots::Request("req");
    for (int frame = 0; frame < 25; ++frame)
        Frame(buffer.Get(), 100);  // to 3.1 s
    std::vector<std::string> tags;
    for (const std::string& l : ShotLines()) {
        if (l.ends_with(".jpg"))
            tags.push_back(l.substr(l.rfind('_') + 1));
    }
    EXPECT_EQ((std::vector<std::string>{"s.jpg", "req.jpg", "s.jpg"}), tags);
    auto gaps = SubmissionGapsMs();
    ASSERT_EQ(2u, gaps.size());
    EXPECT_EQ(600, gaps[0]);   // the request at the first chance after 0.5 s
    EXPECT_EQ(1400, gaps[1]);  // the series at its own due time, 2 s
}

TEST_F(ShotsCapture, LargeAndFloatBackBuffersGiveScaledToneMappedFiles) {
    struct Case {
        UINT width, height;
        DXGI_FORMAT format;
        float value;
        int fileWidth, fileHeight;
        int level;
    };
    const Case cases[] = {
        {3840, 2160, DXGI_FORMAT_B8G8R8A8_UNORM, 1.0f, 1280, 720, 255},
        {64, 32, DXGI_FORMAT_R16G16B16A16_FLOAT, 1.0f, 64, 32, 170},  // scRGB 1.0
        {64, 32, DXGI_FORMAT_R10G10B10A2_UNORM, 0.25f, 64, 32, 64},
    };
    for (const Case& c : cases) {
        const float color[4] = {c.value, c.value, c.value, 1};
        auto buffer = BackBuffer(c.width, c.height, c.format, color);
        Shots::Request("big");
        Frame(buffer.Get(), 600);
    }
    auto lines = ShotLines();
    ASSERT_EQ(3u, lines.size());
    for (size_t i = 0; i < 3; ++i) {
        TestSupport::RgbPicture d = TestSupport::ReadJpeg(HostFile(lines[i]));
        EXPECT_EQ(cases[i].fileWidth, d.width);
        EXPECT_EQ(cases[i].fileHeight, d.height);
        int worst = 0;
        for (uint8_t v : d.rgb)
            worst = std::max(worst, std::abs(int(v) - cases[i].level));
        EXPECT_LE(worst, 4) << lines[i];
    }
}

// The copy may still write the read-back buffer after the writer gave up waiting: no capture
// starts until its fence has passed.
TEST_F(ShotsCapture, AfterAReadbackTimeOutNoCaptureStartsUntilTheCopyIsDone) {
    const float black[4] = {0, 0, 0, 1};
    auto buffer = BackBuffer(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, black);
    Gpu::HoldQueue(queue_.Get(), true);
    Shots::Request("late");
    Shots::Request("next");
    Shots::Capture(device_.Get(), queue_.Get(), buffer.Get(), &RecordingExecute);
    ASSERT_EQ(1u, Submitted());
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ShotLines().empty() && std::chrono::steady_clock::now() < limit) {
        Win::AdvanceSteadyClock(int64_t{1'000'000'000});  // until the writer gives up (5 s)
        std::this_thread::yield();
    }
    EXPECT_EQ((std::vector<std::string>{"[shot] readback failed"}), ShotLines());
    for (int frame = 0; frame < 5; ++frame) {
        Shots::Capture(device_.Get(), queue_.Get(), buffer.Get(), &RecordingExecute);
        Win::AdvanceSteadyClock(int64_t{600'000'000});
    }
    EXPECT_EQ(1u, Submitted());  // the copy may still write the read-back buffer
    Gpu::HoldQueue(queue_.Get(), false);
    // The writer lets go of the buffer once the copy has run, on its own thread.
    while (Submitted() < 2 && std::chrono::steady_clock::now() < limit + std::chrono::seconds(30))
        Frame(buffer.Get(), 600);
    ASSERT_EQ(2u, Submitted());
    EXPECT_TRUE(ShotLines().back().ends_with("_next.jpg")) << ShotLines().back();
}

TEST_F(ShotsCapture, ShotsFromAnotherDeviceGetCaptureObjectsOfTheirOwn) {
    const float black[4] = {0, 0, 0, 1};
    auto first = BackBuffer(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, black);
    Shots::Request("one");
    Frame(first.Get(), 600);
    device_.Reset();
    queue_.Reset();
    ASSERT_EQ(S_OK, D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device_)));
    D3D12_COMMAND_QUEUE_DESC qd = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE,
                                   0};
    ASSERT_EQ(S_OK, device_->CreateCommandQueue(&qd, IID_PPV_ARGS(&queue_)));
    auto second = BackBuffer(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, black);
    Shots::Request("two");
    Frame(second.Get(), 600);
    auto lines = ShotLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(lines[0].ends_with("_one.jpg")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("_two.jpg")) << lines[1];
}

}  // namespace
