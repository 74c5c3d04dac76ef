/*
 * Drives the Direct3D 12 and DXGI runtime through its public interfaces and checks the bytes and
 * the fault messages it yields. Most tests build a Rig, record between Begin and Submit, wait with
 * Finish and then look at the result or at TakeFaults. The fault list is shared by the whole
 * process and emptied by reading it, so a test has to take its faults before another Rig is made.
 * HoldQueue keeps submitted work pending, which makes the tests of unfinished work independent of
 * timing. The draw tests compare the target with formulas worked out here in double precision.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/code_stub.h"
#include "platform/gpu/control.h"
#include "platform/gpu/d3d12.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/test_swap_chain.h"
#include "platform/gpu/texel_box.h"
#include "platform/win/clock.h"
#include "platform/win/events.h"

#include <wsl/wrladapter.h>

using Microsoft::WRL::ComPtr;

namespace {

// Looks for a part of a message, so a case can name only the words that matter. An empty list
// never matches.
bool HasFault(const std::vector<std::string>& faults, const std::string& part) {
    for (const std::string& f : faults) {
        if (f.find(part) != std::string::npos) return true;
    }
    return false;
}

// Covers all subresources at once. The barrier holds a plain pointer and takes no reference on the
// resource.
D3D12_RESOURCE_BARRIER Transition(ID3D12Resource* r, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER b = {};
    b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    b.Transition = {r, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
    return b;
}

// The overlay's shader text as far as the compiler looks at it.
constexpr char kShaderText[] =
    "Texture2D tex : register(t0); SamplerState smp : register(s0); cbuffer Mode : register(b0) { uint mode; };\n"
    "void vs(uint id : SV_VertexID, out float4 pos : SV_Position, out float2 uv : TEXCOORD0) { }\n"
    "float4 ps(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return tex.Sample(smp, uv); }\n";

// One device with a direct queue, a fence, an allocator and a list, and helpers to run work.
struct Rig {
    ComPtr<ID3D12Device> device;
    ComPtr<ID3D12CommandQueue> queue;
    ComPtr<ID3D12Fence> fence;
    ComPtr<ID3D12CommandAllocator> allocator;
    ComPtr<ID3D12GraphicsCommandList> list;
    // The last value Submit has signalled. It starts at 0 like the fence itself, so Finish returns
    // at once when nothing was submitted.
    UINT64 fenceValue = 0;

    Rig() {
        // Drops faults that an earlier test or case left behind; otherwise they would be charged
        // to this one.
        Gpu::TakeFaults();
        EXPECT_EQ(S_OK, D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device)));
        D3D12_COMMAND_QUEUE_DESC qd = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        EXPECT_EQ(S_OK, device->CreateCommandQueue(&qd, IID_PPV_ARGS(&queue)));
        EXPECT_EQ(S_OK, device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)));
        EXPECT_EQ(S_OK, device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)));
        EXPECT_EQ(S_OK, device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                                  IID_PPV_ARGS(&list)));
        // A new list is open for recording, but Begin resets it, and Reset needs a closed list.
        list->Close();
    }

    // Resets the allocator and then the list that records into it. Earlier work must have
    // finished, since resetting an allocator in use is itself a fault; call Finish between a
    // Submit and the next Begin.
    ID3D12GraphicsCommandList* Begin() {
        EXPECT_EQ(S_OK, allocator->Reset());
        EXPECT_EQ(S_OK, list->Reset(allocator.Get(), nullptr));
        return list.Get();
    }

    // Closes the list, runs it and queues a signal behind it, so the fence reaches the returned
    // value only after the work is done. It does not wait: resources used by the list have to stay
    // alive until Finish.
    UINT64 Submit() {
        EXPECT_EQ(S_OK, list->Close());
        ID3D12CommandList* lists[] = {list.Get()};
        queue->ExecuteCommandLists(1, lists);
        queue->Signal(fence.Get(), ++fenceValue);
        return fenceValue;
    }

    // The null event makes SetEventOnCompletion block. With the queue held the value cannot
    // arrive, so release the queue before calling this.
    void Finish() { fence->SetEventOnCompletion(fenceValue, nullptr); }

    // A texture with a single level and a single sample in a default heap, created in the state
    // the caller names, so that the first use needs no barrier.
    ComPtr<ID3D12Resource> Texture(UINT width, UINT height, DXGI_FORMAT format, D3D12_RESOURCE_STATES state) {
        D3D12_HEAP_PROPERTIES heap = {D3D12_HEAP_TYPE_DEFAULT};
        D3D12_RESOURCE_DESC d = {};
        d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        d.Width = width;
        d.Height = height;
        d.DepthOrArraySize = 1;
        d.MipLevels = 1;
        d.Format = format;
        d.SampleDesc = {1, 0};
        ComPtr<ID3D12Resource> r;
        EXPECT_EQ(S_OK, device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &d, state, nullptr, IID_PPV_ARGS(&r)));
        return r;
    }

    ComPtr<ID3D12Resource> Buffer(D3D12_HEAP_TYPE type, UINT64 size) {
        D3D12_HEAP_PROPERTIES heap = {type};
        D3D12_RESOURCE_DESC d = {};
        d.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        d.Width = size;
        d.Height = 1;
        d.DepthOrArraySize = 1;
        d.MipLevels = 1;
        d.SampleDesc = {1, 0};
        d.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
        // Direct3D 12 fixes the starting state by heap: upload buffers must begin as GENERIC_READ
        // and read-back buffers as COPY_DEST.
        auto state = type == D3D12_HEAP_TYPE_UPLOAD ? D3D12_RESOURCE_STATE_GENERIC_READ : D3D12_RESOURCE_STATE_COPY_DEST;
        ComPtr<ID3D12Resource> r;
        EXPECT_EQ(S_OK, device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &d, state, nullptr, IID_PPV_ARGS(&r)));
        return r;
    }

    static uint8_t* Mapped(ID3D12Resource* buffer) {
        void* p = nullptr;
        D3D12_RANGE none = {0, 0};
        EXPECT_EQ(S_OK, buffer->Map(0, &none, &p));
        return static_cast<uint8_t*>(p);
    }

    // Records a copy of `box` from the buffer to (x, y) of the texture. The buffer is described as
    // holding the whole texture from offset 0, `pitch` bytes a row, so a box keeps the same
    // coordinates on both sides unless x and y say otherwise.
    void Upload(ID3D12GraphicsCommandList* l, ID3D12Resource* texture, ID3D12Resource* buffer, UINT pitch, D3D12_BOX box,
                UINT x, UINT y) {
        D3D12_RESOURCE_DESC td = texture->GetDesc();
        D3D12_TEXTURE_COPY_LOCATION dst = {texture, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
        dst.SubresourceIndex = 0;
        D3D12_TEXTURE_COPY_LOCATION src = {buffer, D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
        src.PlacedFootprint = {0, {td.Format, static_cast<UINT>(td.Width), td.Height, 1, pitch}};
        l->CopyTextureRegion(&dst, x, y, 0, &src, &box);
    }

    // The whole texture into a new read-back buffer laid out as GetCopyableFootprints says.
    std::vector<uint8_t> ReadBack(ID3D12Resource* texture, D3D12_RESOURCE_STATES state, UINT* pitch) {
        D3D12_RESOURCE_DESC td = texture->GetDesc();
        D3D12_PLACED_SUBRESOURCE_FOOTPRINT fp;
        UINT64 total = 0;
        // The total leaves out the padding after the last row. A texture of 70 by 9 with 4-byte
        // texels has 280 bytes a row and a pitch of 512, which makes 8 * 512 + 280 = 4376 bytes.
        device->GetCopyableFootprints(&td, 0, 1, 0, &fp, nullptr, nullptr, &total);
        auto readback = Buffer(D3D12_HEAP_TYPE_READBACK, total);
        auto* l = Begin();
        auto toSource = Transition(texture, state, D3D12_RESOURCE_STATE_COPY_SOURCE);
        // Skipped when the texture is already a copy source, because a transition from a state to
        // itself is reported as a fault.
        if (state != D3D12_RESOURCE_STATE_COPY_SOURCE) l->ResourceBarrier(1, &toSource);
        D3D12_TEXTURE_COPY_LOCATION dst = {readback.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
        dst.PlacedFootprint = fp;
        D3D12_TEXTURE_COPY_LOCATION src = {texture, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
        l->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
        auto back = Transition(texture, D3D12_RESOURCE_STATE_COPY_SOURCE, state);
        // Puts the texture back into the caller's state, so more work can be recorded on it as if
        // nothing had been read.
        if (state != D3D12_RESOURCE_STATE_COPY_SOURCE) l->ResourceBarrier(1, &back);
        Submit();
        Finish();
        *pitch = fp.Footprint.RowPitch;
        uint8_t* bytes = Mapped(readback.Get());
        // Copies the bytes out before the read-back buffer is released at the end of the function.
        return {bytes, bytes + total};
    }
};

// Checks both directions against known bit patterns. 65504 is the largest finite half, and the two
// ties near 1 must go to different sides: the first down to 0x3C00, the second up to 0x3C02.
TEST(GpuFormats, HalfFloatsRoundTripAndRoundToNearestEven) {
    struct Case {
        float value;
        uint16_t half;
        bool exact;  // the half holds the value itself
    };
    const Case cases[] = {
        {1.0f, 0x3C00, true},
        {-2.0f, 0xC000, true},
        {0.5f, 0x3800, true},
        {65504.0f, 0x7BFF, true},
        {1e6f, 0x7C00, false},             // too large: infinity
        {5.9604645e-8f, 0x0001, true},     // the smallest subnormal
        {2.9802322e-8f, 0x0000, false},    // half of it is a tie: rounds to even zero
        {1.0f + 1.0f / 2048, 0x3C00, false},  // a tie between 0x3C00 and 0x3C01 rounds to even
        {1.0f + 3.0f / 2048, 0x3C02, false},  // a tie between 0x3C01 and 0x3C02 rounds to even
        {INFINITY, 0x7C00, true},
        {-INFINITY, 0xFC00, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.half, Gpu::FloatToHalf(c.value)) << c.value;
        // A value that was rounded cannot come back, so only exact cases are converted in reverse.
        if (c.exact) {
            EXPECT_EQ(c.value, Gpu::HalfToFloat(c.half)) << c.value;
        }
    }
    // Checked apart from the table, because a not-a-number is unequal to itself.
    EXPECT_TRUE(std::isnan(Gpu::HalfToFloat(Gpu::FloatToHalf(NAN))));
}

// Each case records one piece of work; the fault it must produce, or none.
struct StateCase {
    const char* name;
    const char* fault;  // empty: no fault
    // A plain function pointer, so a case can be a lambda only if it captures nothing; what it
    // needs comes in as arguments.
    void (*record)(Rig&, ID3D12GraphicsCommandList*, ID3D12Resource* texture);
};

// Where a region's texels are not zero: a single byte anywhere in a texel counts, at either end of
// a row or inside the eight-byte words the scan reads.
TEST(GpuTexelBox, TheBoxHoldsEveryTexelWithAByteOtherThanZero) {
    // Ten texels of 4 bytes fill 40 of the 48 bytes in a row and leave a gap of 8. The region
    // starts at (7, 2), so a box that forgot to add the origin would show.
    constexpr uint32_t kTexels = 10, kRows = 3, kTexelBytes = 4, kPitch = 48, kX = 7, kY = 2;
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> bytes;  // row, byte in the row
        Gpu::TexelBox box;
    };
    // A byte belongs to texel byte / 4. Byte 39 of row 2 is texel 9, the last one, and gives
    // columns 16 to 17 and rows 4 to 5, with the right and bottom ends excluded. Bytes 5 in row 0
    // and 33 in row 2 are texels 1 and 8, and the box has to span both.
    const Case cases[] = {
        {{}, {}},
        {{{0, 0}}, {kX, kY, kX + 1, kY + 1}},
        {{{2, 39}}, {kX + 9, kY + 2, kX + 10, kY + 3}},
        {{{1, 17}}, {kX + 4, kY + 1, kX + 5, kY + 2}},
        {{{0, 5}, {2, 33}}, {kX + 1, kY, kX + 9, kY + 3}},
        {{{1, 8}, {1, 31}}, {kX + 2, kY + 1, kX + 8, kY + 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> region(kPitch * kRows, 0);
        // The gaps are filled with bytes other than zero, so a scan that runs past the end of a
        // row finds something and reports too large a box.
        for (uint32_t y = 0; y < kRows; ++y) std::fill_n(&region[y * kPitch + kTexels * kTexelBytes], 8, 0xFF);  // row gaps
        for (const auto& [row, byte] : c.bytes) region[row * kPitch + byte] = 1;
        Gpu::TexelBox box = Gpu::NonZeroBox(region.data(), kPitch, kTexels, kRows, kTexelBytes, kX, kY);
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(box.Empty(), c.box.Empty());
        // For an empty box only Empty() is compared; its coordinates are not part of the promise.
        if (c.box.Empty()) continue;
        EXPECT_EQ((std::array<uint32_t, 4>{box.left, box.top, box.right, box.bottom}),
                  (std::array<uint32_t, 4>{c.box.left, c.box.top, c.box.right, c.box.bottom}));
    }
}

// Each case starts with a 4 by 4 texture in COPY_DEST, whose number is the 1024 in the second
// message. A case with an empty fault must yield no message at all, while the others need one that
// contains the given words.
TEST(GpuStates, WrongAndMissingBarriersAreReported) {
    const StateCase cases[] = {
        {"right transitions", "",
         [](Rig&, ID3D12GraphicsCommandList* l, ID3D12Resource* t) {
             auto a = Transition(t, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
             auto b = Transition(t, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_DEST);
             l->ResourceBarrier(1, &a);
             l->ResourceBarrier(1, &b);
         }},
        {"wrong before state", "but the resource is in state 1024",
         [](Rig&, ID3D12GraphicsCommandList* l, ID3D12Resource* t) {
             // The barrier claims the shader state although the texture is still in COPY_DEST.
             auto a = Transition(t, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_DEST);
             l->ResourceBarrier(1, &a);
         }},
        {"transition to itself", "to itself",
         [](Rig&, ID3D12GraphicsCommandList* l, ID3D12Resource* t) {
             auto a = Transition(t, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_DEST);
             l->ResourceBarrier(1, &a);
         }},
        {"copy into a texture left in the shader state", "copy into texture",
         [](Rig& rig, ID3D12GraphicsCommandList* l, ID3D12Resource* t) {
             auto a = Transition(t, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
             l->ResourceBarrier(1, &a);
             // Static, so that the buffer outlives the lambda: the list is submitted only after
             // the case returns, and a local pointer would release the buffer before the copy
             // runs.
             static ComPtr<ID3D12Resource> upload;
             upload = rig.Buffer(D3D12_HEAP_TYPE_UPLOAD, 256 * 4);
             rig.Upload(l, t, upload.Get(), 256, {0, 0, 0, 4, 4, 1}, 0, 0);
             // The barriers before and after the copy match the real state, so the copy is the
             // only thing wrong in this case.
             auto b = Transition(t, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_DEST);
             l->ResourceBarrier(1, &b);
         }},
        {"read-back from a texture not in the copy-source state", "copy from texture",
         [](Rig& rig, ID3D12GraphicsCommandList* l, ID3D12Resource* t) {
             static ComPtr<ID3D12Resource> readback;
             readback = rig.Buffer(D3D12_HEAP_TYPE_READBACK, 256 * 4);
             D3D12_TEXTURE_COPY_LOCATION dst = {readback.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
             dst.PlacedFootprint = {0, {DXGI_FORMAT_B8G8R8A8_UNORM, 4, 4, 1, 256}};
             D3D12_TEXTURE_COPY_LOCATION src = {t, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
             // No barrier comes first, so the texture is still in COPY_DEST when it is read.
             l->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
         }},
    };
    for (const StateCase& c : cases) {
        // A new Rig for each case keeps resource states and faults from carrying over to the next.
        Rig rig;
        auto texture = rig.Texture(4, 4, DXGI_FORMAT_B8G8R8A8_UNORM, D3D12_RESOURCE_STATE_COPY_DEST);
        c.record(rig, rig.Begin(), texture.Get());
        rig.Submit();
        rig.Finish();
        auto faults = Gpu::TakeFaults();
        if (*c.fault) {
            EXPECT_TRUE(HasFault(faults, c.fault)) << c.name;
        } else {
            EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults[0]);
        }
    }
}

TEST(GpuLifetimes, ReleaseAndResetUnderPendingWorkAreReportedAndSafe) {
    Rig rig;
    auto texture = rig.Texture(8, 8, DXGI_FORMAT_B8G8R8A8_UNORM, D3D12_RESOURCE_STATE_COPY_DEST);
    auto upload = rig.Buffer(D3D12_HEAP_TYPE_UPLOAD, 256 * 8);
    // From here until the queue is let go nothing submitted runs, so the copy is surely pending
    // when its buffer is released. Without this the worker might finish first and no fault would
    // appear.
    Gpu::HoldQueue(rig.queue.Get(), true);
    rig.Upload(rig.Begin(), texture.Get(), upload.Get(), 256, {0, 0, 0, 8, 8, 1}, 0, 0);
    UINT64 done = rig.Submit();
    // Shows that the hold works before the rest of the test relies on it.
    EXPECT_LT(rig.fence->GetCompletedValue(), done);

    upload.Reset();  // the copy still reads it
    // The call still succeeds; the misuse is told only through the fault list.
    EXPECT_EQ(S_OK, rig.allocator->Reset());  // its list has not run
    auto faults = Gpu::TakeFaults();
    // The size in the message is the 256 * 8 bytes asked for above.
    EXPECT_TRUE(HasFault(faults, "upload buffer 2048 bytes released while submitted work still uses it"));
    EXPECT_TRUE(HasFault(faults, "command allocator reset while work recorded through it has not finished"));

    // Must come before Finish, which would otherwise wait without end.
    Gpu::HoldQueue(rig.queue.Get(), false);
    rig.Finish();
    texture.Reset();  // the work is done: no fault
    // The earlier faults were taken above, so this sees only what the last release caused.
    EXPECT_TRUE(Gpu::TakeFaults().empty());
}

TEST(GpuFences, EventsFireWhenTheQueueReachesTheValue) {
    Rig rig;
    // An auto-reset event that starts unset: each successful wait clears it, so the last wait
    // below proves a second signal.
    Win::HANDLE event = Win::CreateEventW(nullptr, false, false, nullptr);
    Gpu::HoldQueue(rig.queue.Get(), true);
    // Signals past the Rig's own counter, which this test leaves at 0 and does not use again.
    rig.queue->Signal(rig.fence.Get(), 5);
    EXPECT_EQ(S_OK, rig.fence->SetEventOnCompletion(5, event));
    EXPECT_EQ(Win::WAIT_TIMEOUT, Win::WaitForSingleObject(event, 0));
    EXPECT_EQ(0u, rig.fence->GetCompletedValue());
    Gpu::HoldQueue(rig.queue.Get(), false);
    EXPECT_EQ(Win::WAIT_OBJECT_0, Win::WaitForSingleObject(event, Win::INFINITE));
    // Reading the value right after the event is no race: Signal stores the value and sets the
    // event under the same lock that GetCompletedValue takes.
    EXPECT_EQ(5u, rig.fence->GetCompletedValue());
    // A value already reached signals at once.
    EXPECT_EQ(S_OK, rig.fence->SetEventOnCompletion(3, event));
    EXPECT_EQ(Win::WAIT_OBJECT_0, Win::WaitForSingleObject(event, 0));
    Win::CloseHandle(event);
}

// Copies one box per case into a new texture and reads everything back, so that both the placed
// texels and the untouched ones around them are checked.
TEST(GpuCopies, BoxesAndPitchesLandExactly) {
    struct Case {
        D3D12_BOX box;
        UINT x, y;
    };
    const Case cases[] = {
        {{0, 0, 0, 70, 9, 1}, 0, 0},    // the whole texture
        {{69, 8, 0, 70, 9, 1}, 69, 8},  // the last pixel
        {{10, 2, 0, 33, 7, 1}, 10, 2},  // a box inside, as the overlay's dirty box
        {{0, 0, 0, 5, 3, 1}, 60, 5},    // to another place, up to the edges
    };
    // The source pitch is larger than the 512 the read-back uses, so code that mixed up the two
    // pitches would fetch the wrong bytes.
    const UINT width = 70, height = 9, pitch = 768;  // 280 bytes a row, in rows of 768
    for (const Case& c : cases) {
        Rig rig;
        auto texture = rig.Texture(width, height, DXGI_FORMAT_B8G8R8A8_UNORM, D3D12_RESOURCE_STATE_COPY_DEST);
        auto upload = rig.Buffer(D3D12_HEAP_TYPE_UPLOAD, pitch * height);
        uint8_t* source = Rig::Mapped(upload.Get());
        for (UINT i = 0; i < pitch * height; ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
        rig.Upload(rig.Begin(), texture.Get(), upload.Get(), pitch, c.box, c.x, c.y);
        rig.Submit();
        rig.Finish();
        UINT readPitch = 0;
        auto bytes = rig.ReadBack(texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, &readPitch);
        ASSERT_EQ(512u, readPitch);  // 280 bytes aligned up to 256
        ASSERT_EQ(size_t{readPitch} * (height - 1) + width * 4, bytes.size());
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                bool inside = x >= c.x && x < c.x + (c.box.right - c.box.left) && y >= c.y &&
                              y < c.y + (c.box.bottom - c.box.top);
                for (UINT k = 0; k < 4; ++k) {
                    uint8_t expected = 0;
                    // Goes back from a target pixel to its place in the buffer. In the last case
                    // pixel (62, 6) is 2 right and 1 down in the box, so its bytes start at 1 *
                    // 768 + 2 * 4 = 776. Pixels outside the box stay at the zero a new texture
                    // holds.
                    if (inside) expected = source[(y - c.y + c.box.top) * pitch + (x - c.x + c.box.left) * 4 + k];
                    ASSERT_EQ(expected, bytes[y * readPitch + x * 4 + k]) << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(Gpu::TakeFaults().empty());
    }
}

// Each of the three copies breaks one rule and must give exactly one fault. The buffer is filled
// with 0xAB, so even one texel that slipped through would show in a texture that has to stay zero.
TEST(GpuCopies, ACopyOutsideItsResourcesIsRefusedAndTouchesNothing) {
    Rig rig;
    auto texture = rig.Texture(16, 4, DXGI_FORMAT_B8G8R8A8_UNORM, D3D12_RESOURCE_STATE_COPY_DEST);
    auto upload = rig.Buffer(D3D12_HEAP_TYPE_UPLOAD, 256 * 4);
    std::memset(Rig::Mapped(upload.Get()), 0xAB, 256 * 4);
    auto* l = rig.Begin();
    // Four texels starting at column 14 would end at 18, and the texture is 16 wide.
    rig.Upload(l, texture.Get(), upload.Get(), 256, {0, 0, 0, 4, 4, 1}, 14, 0);   // past the right edge
    rig.Upload(l, texture.Get(), upload.Get(), 100, {0, 0, 0, 4, 4, 1}, 0, 0);    // unaligned pitch
    // Four rows at this pitch reach to 3 * 512 + 64 = 1600 bytes, and the buffer has 1024.
    rig.Upload(l, texture.Get(), upload.Get(), 512, {0, 0, 0, 4, 4, 1}, 0, 0);    // footprint past the buffer
    rig.Submit();
    rig.Finish();
    EXPECT_EQ(3u, Gpu::TakeFaults().size());
    auto bytes = Gpu::ReadResource(texture.Get());
    EXPECT_EQ(std::vector<uint8_t>(bytes.size(), 0), bytes);
}

// Returns null when compiling fails. `error` is written only if the compiler gave a message, so
// pass an empty string to be able to tell.
ComPtr<ID3DBlob> Compile(const char* name, const char* entry, const char* target, const char* text,
                         std::string* error = nullptr) {
    ComPtr<ID3DBlob> code, errors;
    HRESULT hr = D3DCompile(text, std::strlen(text), name, nullptr, nullptr, entry, target,
                            D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors);
    if (error && errors) *error = std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    return SUCCEEDED(hr) ? code : nullptr;
}

// The overlay's root signature; `filter` and `address` let a case change the sampler.
ComPtr<ID3D12RootSignature> OverlayRootSignature(ID3D12Device* device, D3D12_FILTER filter = D3D12_FILTER_MIN_MAG_MIP_POINT) {
    // One texture at register t0; the constant below is b0 and the sampler s0, as in kShaderText.
    // The ranges and parameters are locals, which is enough because the signature is serialized
    // before the function returns.
    D3D12_DESCRIPTOR_RANGE range = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, 0};
    D3D12_ROOT_PARAMETER params[2] = {};
    params[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    params[0].DescriptorTable = {1, &range};
    params[0].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    params[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
    // Register 0, space 0, one 32-bit value: the `mode` that DrawPage sets through root parameter
    // 1.
    params[1].Constants = {0, 0, 1};
    params[1].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    D3D12_STATIC_SAMPLER_DESC sampler = {};
    sampler.Filter = filter;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.MaxLOD = D3D12_FLOAT32_MAX;
    sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    D3D12_ROOT_SIGNATURE_DESC desc = {2, params, 1, &sampler, D3D12_ROOT_SIGNATURE_FLAG_NONE};
    ComPtr<ID3DBlob> blob, errors;
    EXPECT_EQ(S_OK, D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, &errors));
    ComPtr<ID3D12RootSignature> signature;
    EXPECT_EQ(S_OK, device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), IID_PPV_ARGS(&signature)));
    return signature;
}

// The result points into the blobs and at the signature without holding references, so all three
// must live until the pipeline has been created. Fields not set here stay zero, which turns depth
// and stencil off.
D3D12_GRAPHICS_PIPELINE_STATE_DESC OverlayPipelineDesc(ID3D12RootSignature* signature, ID3DBlob* vs, ID3DBlob* ps,
                                                       DXGI_FORMAT target) {
    D3D12_GRAPHICS_PIPELINE_STATE_DESC d = {};
    d.pRootSignature = signature;
    d.VS = {vs->GetBufferPointer(), vs->GetBufferSize()};
    d.PS = {ps->GetBufferPointer(), ps->GetBufferSize()};
    D3D12_RENDER_TARGET_BLEND_DESC& b = d.BlendState.RenderTarget[0];
    b.BlendEnable = TRUE;
    // Blending for premultiplied colour: source + target * (1 - source alpha), with the same rule
    // for alpha. Expected computes this same formula.
    b.SrcBlend = b.SrcBlendAlpha = D3D12_BLEND_ONE;
    b.DestBlend = b.DestBlendAlpha = D3D12_BLEND_INV_SRC_ALPHA;
    b.BlendOp = b.BlendOpAlpha = D3D12_BLEND_OP_ADD;
    b.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    // With the mask left at zero no sample would be written.
    d.SampleMask = UINT_MAX;
    d.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    d.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
    d.RasterizerState.DepthClipEnable = TRUE;
    d.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    d.NumRenderTargets = 1;
    d.RTVFormats[0] = target;
    d.SampleDesc = {1, 0};
    return d;
}

// After the two that pass, each case changes one thing: the source name, the target profile, the
// entry point or the text. A message must come with each failure and with no success.
TEST(GpuShaders, OnlyTheOverlayShadersCompile) {
    struct Case {
        const char* name;
        const char* entry;
        const char* target;
        const char* text;
        bool compiles;
    };
    const Case cases[] = {
        {"webui", "vs", "vs_5_0", kShaderText, true},
        {"webui", "ps", "ps_5_0", kShaderText, true},
        {"other", "vs", "vs_5_0", kShaderText, false},
        {"webui", "vs", "ps_5_0", kShaderText, false},
        {"webui", "main", "vs_5_0", kShaderText, false},
        {"webui", "ps", "ps_5_0", "float4 other() : SV_Target { return 0; }", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto code = Compile(c.name, c.entry, c.target, c.text, &error);
        EXPECT_EQ(c.compiles, code != nullptr) << c.name << " " << c.entry << " " << c.target;
        EXPECT_EQ(c.compiles, error.empty()) << error;
    }
}

TEST(GpuShaders, PipelinesOtherThanTheOverlayFail) {
    Rig rig;
    auto vs = Compile("webui", "vs", "vs_5_0", kShaderText);
    auto ps = Compile("webui", "ps", "ps_5_0", kShaderText);
    // Two signatures, because the sampler is part of the root signature: a wrong filter cannot be
    // expressed by changing the pipeline description and is tested after the loop.
    auto signature = OverlayRootSignature(rig.device.Get());
    auto linear = OverlayRootSignature(rig.device.Get(), D3D12_FILTER_MIN_MAG_MIP_LINEAR);
    struct Case {
        const char* name;
        void (*change)(D3D12_GRAPHICS_PIPELINE_STATE_DESC&);
        bool made;
    };
    // Each entry alters one setting of a description that works, so a refusal can only come from
    // that setting.
    const Case cases[] = {
        {"the overlay's", [](D3D12_GRAPHICS_PIPELINE_STATE_DESC&) {}, true},
        {"straight alpha", [](D3D12_GRAPHICS_PIPELINE_STATE_DESC& d) { d.BlendState.RenderTarget[0].SrcBlend = D3D12_BLEND_SRC_ALPHA; }, false},
        {"no blending", [](D3D12_GRAPHICS_PIPELINE_STATE_DESC& d) { d.BlendState.RenderTarget[0].BlendEnable = FALSE; }, false},
        {"two targets", [](D3D12_GRAPHICS_PIPELINE_STATE_DESC& d) { d.NumRenderTargets = 2; }, false},
        {"depth", [](D3D12_GRAPHICS_PIPELINE_STATE_DESC& d) { d.DepthStencilState.DepthEnable = TRUE; }, false},
        {"shaders swapped", [](D3D12_GRAPHICS_PIPELINE_STATE_DESC& d) { std::swap(d.VS, d.PS); }, false},
        {"typeless target", [](D3D12_GRAPHICS_PIPELINE_STATE_DESC& d) { d.RTVFormats[0] = DXGI_FORMAT_B8G8R8A8_TYPELESS; }, false},
    };
    for (const Case& c : cases) {
        auto d = OverlayPipelineDesc(signature.Get(), vs.Get(), ps.Get(), DXGI_FORMAT_B8G8R8A8_UNORM);
        c.change(d);
        ComPtr<ID3D12PipelineState> pipeline;
        EXPECT_EQ(c.made, SUCCEEDED(rig.device->CreateGraphicsPipelineState(&d, IID_PPV_ARGS(&pipeline)))) << c.name;
    }
    auto d = OverlayPipelineDesc(linear.Get(), vs.Get(), ps.Get(), DXGI_FORMAT_B8G8R8A8_UNORM);
    ComPtr<ID3D12PipelineState> pipeline;
    EXPECT_EQ(E_INVALIDARG, rig.device->CreateGraphicsPipelineState(&d, IID_PPV_ARGS(&pipeline)));
}

// A page of four pixels (premultiplied BGRA): opaque blue, half-transparent red, transparent,
// half-transparent grey; drawn over a target cleared to kClear.
constexpr uint8_t kPage[4][4] = {{255, 0, 0, 255}, {0, 0, 128, 128}, {0, 0, 0, 0}, {64, 64, 64, 128}};
// The three colours differ, so swapped channels show up. Alpha has to stay 1, because Quantise
// relies on it.
constexpr float kClear[4] = {0.2f, 0.4f, 0.6f, 1.0f};

// Worked out here in double precision, so that the expected values do not come from the code under
// test.
double SrgbToLinear(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

// The page pixel as the overlay's pixel shader gives it (r, g, b, a).
std::array<double, 4> Shaded(const uint8_t* bgra, uint32_t mode) {
    // Turns the page's byte order b, g, r, a into r, g, b, a.
    std::array<double, 4> c = {bgra[2] / 255.0, bgra[1] / 255.0, bgra[0] / 255.0, bgra[3] / 255.0};
    if (mode != 1) return c;
    // Mode 1 divides by alpha, converts to linear light, multiplies by alpha again and scales by
    // 2.5; alpha itself is unchanged. The half-transparent red has 128 for both red and alpha, so
    // it gives 1 * 0.502 * 2.5, about 1.255. A transparent pixel gives 0 and avoids the division
    // by zero.
    for (int k = 0; k < 3; ++k) c[k] = c[3] > 0 ? SrgbToLinear(c[k] / c[3]) * c[3] * 2.5 : 0.0;
    return c;
}

// How a target stores its channels, kept apart from the runtime's own format table.
enum class Layout { Rgba8, Bgra8, Rgb10A2, Half };

// Rounds as the target does when it stores a value. Alpha in Rgb10A2 has only two bits but is
// rounded to 1023 steps here; this is right only because each expected alpha is a + 1 * (1 - a) =
// 1. The half layout is not clamped and may exceed 1.
double Quantise(double v, Layout layout) {
    if (layout == Layout::Half) return Gpu::HalfToFloat(Gpu::FloatToHalf(static_cast<float>(v)));
    double max = layout == Layout::Rgb10A2 ? 1023.0 : 255.0;
    return std::lround(std::clamp(v, 0.0, 1.0) * max) / max;
}

// One channel of a texel as stored, read without the runtime's help.
double Channel(const uint8_t* texel, Layout layout, int k) {
    switch (layout) {
        case Layout::Rgba8: return texel[k] / 255.0;
        // Red, k = 0, is byte 2 and blue, k = 2, is byte 0; alpha keeps its place.
        case Layout::Bgra8: return texel[k == 3 ? 3 : 2 - k] / 255.0;
        case Layout::Rgb10A2: {
            uint32_t v;
            std::memcpy(&v, texel, 4);
            // Colour k starts at bit 10 * k, and alpha takes the top two bits.
            return k == 3 ? (v >> 30) / 3.0 : ((v >> (10 * k)) & 0x3FF) / 1023.0;
        }
        case Layout::Half: {
            uint16_t h[4];
            std::memcpy(h, texel, 8);
            return Gpu::HalfToFloat(h[k]);
        }
    }
    return 0;
}

// The page's texels (premultiplied BGRA, `pageWidth` wide) uploaded into a page texture in the
// given boxes only, then drawn by the overlay's pipeline through `viewport` over a target of the
// given size cleared to kClear: the target's bytes.
std::vector<uint8_t> DrawPage(DXGI_FORMAT storage, DXGI_FORMAT view, uint32_t mode, UINT targetWidth,
                              UINT targetHeight, const std::vector<uint8_t>& page, UINT pageWidth, UINT pageHeight,
                              const std::vector<D3D12_BOX>& uploads, D3D12_VIEWPORT viewport) {
    auto vs = Compile("webui", "vs", "vs_5_0", kShaderText);
    auto ps = Compile("webui", "ps", "ps_5_0", kShaderText);
    Rig rig;
    auto signature = OverlayRootSignature(rig.device.Get());
    auto d = OverlayPipelineDesc(signature.Get(), vs.Get(), ps.Get(), view);
    ComPtr<ID3D12PipelineState> pipeline;
    EXPECT_EQ(S_OK, rig.device->CreateGraphicsPipelineState(&d, IID_PPV_ARGS(&pipeline)));

    auto target = rig.Texture(targetWidth, targetHeight, storage, D3D12_RESOURCE_STATE_RENDER_TARGET);
    auto texture = rig.Texture(pageWidth, pageHeight, DXGI_FORMAT_B8G8R8A8_UNORM, D3D12_RESOURCE_STATE_COPY_DEST);
    // Rounds the row up to the 256 bytes that copies require: 37 texels are 148 bytes and give
    // 256.
    const UINT pitch = (pageWidth * 4 + 255) / 256 * 256;
    auto upload = rig.Buffer(D3D12_HEAP_TYPE_UPLOAD, UINT64{pitch} * pageHeight);
    for (UINT y = 0; y < pageHeight; ++y) {
        // The page is packed tightly but the buffer is not, so each row is copied on its own.
        std::memcpy(Rig::Mapped(upload.Get()) + size_t{y} * pitch, &page[size_t{y} * pageWidth * 4], pageWidth * 4);
    }

    ComPtr<ID3D12DescriptorHeap> rtvHeap, srvHeap;
    D3D12_DESCRIPTOR_HEAP_DESC rtvDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 8, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    D3D12_DESCRIPTOR_HEAP_DESC srvDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                          D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    EXPECT_EQ(S_OK, rig.device->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&rtvHeap)));
    EXPECT_EQ(S_OK, rig.device->CreateDescriptorHeap(&srvDesc, IID_PPV_ARGS(&srvHeap)));
    D3D12_RENDER_TARGET_VIEW_DESC rtv = {};
    rtv.Format = view;
    rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
    D3D12_CPU_DESCRIPTOR_HANDLE rtvHandle = rtvHeap->GetCPUDescriptorHandleForHeapStart();
    // The view goes into the fourth of eight slots, so the offset through the increment size is
    // tested along with the drawing.
    rtvHandle.ptr += 3 * rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    rig.device->CreateRenderTargetView(target.Get(), &rtv, rtvHandle);
    D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
    srv.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    srv.Texture2D.MipLevels = 1;
    rig.device->CreateShaderResourceView(texture.Get(), &srv, srvHeap->GetCPUDescriptorHandleForHeapStart());

    auto* l = rig.Begin();
    l->ClearRenderTargetView(rtvHandle, kClear, 0, nullptr);
    // The copies come while the texture is still in COPY_DEST; the barrier after them is what
    // allows the shader to read it. Parts outside the boxes stay zero, which is transparent.
    for (const D3D12_BOX& box : uploads) rig.Upload(l, texture.Get(), upload.Get(), pitch, box, box.left, box.top);
    auto toShader = Transition(texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    l->ResourceBarrier(1, &toShader);
    l->SetPipelineState(pipeline.Get());
    l->OMSetRenderTargets(1, &rtvHandle, FALSE, nullptr);
    D3D12_RECT scissor = {0, 0, static_cast<LONG>(targetWidth), static_cast<LONG>(targetHeight)};
    l->RSSetViewports(1, &viewport);
    l->RSSetScissorRects(1, &scissor);
    ID3D12DescriptorHeap* heaps[] = {srvHeap.Get()};
    // The heap is bound before the table that points into it, and the root signature before its
    // arguments, since setting a signature discards arguments set earlier.
    l->SetDescriptorHeaps(1, heaps);
    l->SetGraphicsRootSignature(signature.Get());
    l->SetGraphicsRootDescriptorTable(0, srvHeap->GetGPUDescriptorHandleForHeapStart());
    l->SetGraphicsRoot32BitConstant(1, mode, 0);
    l->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Three vertices without a vertex buffer: the vertex shader has only the vertex number to go
    // by, and the one triangle has to cover the viewport.
    l->DrawInstanced(3, 1, 0, 0);
    rig.Submit();
    rig.Finish();
    auto faults = Gpu::TakeFaults();
    // The first message is read only when the check fails, and then the list is not empty.
    EXPECT_TRUE(faults.empty()) << faults[0];
    // The rows come back without padding, so callers find a pixel at (y * width + x) times the
    // texel size.
    return Gpu::ReadResource(target.Get());
}

// A channel of the cleared target blended under a page texel (BGRA bytes, null for none), as the
// formulas say, in the target's layout.
double Expected(const uint8_t* bgra, uint32_t mode, Layout layout, int k) {
    // The clear colour is rounded before blending, because the blender reads what the target has
    // stored. For red under the half-transparent red pixel in 8 bits, 0.2 is stored as 51, and 128
    // + 51 * 127 / 255 = 153.4 is stored as 153.
    double dst = Quantise(kClear[k], layout);
    if (!bgra) return dst;
    std::array<double, 4> src = Shaded(bgra, mode);
    return Quantise(src[k] + dst * (1.0 - src[3]), layout);
}

TEST(GpuDraw, ThePageBlendsOverEachTargetFormatAsTheFormulasSay) {
    struct Case {
        DXGI_FORMAT storage;
        DXGI_FORMAT view;
        uint32_t mode;
        Layout layout;
    };
    // The typeless cases store through one format and draw through another of the same family.
    // Mode 1 is used only with the half-float target, which can hold its values above 1.
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM, 0, Layout::Rgba8},
        {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM, 0, Layout::Bgra8},
        {DXGI_FORMAT_B8G8R8A8_TYPELESS, DXGI_FORMAT_B8G8R8A8_UNORM, 0, Layout::Bgra8},
        {DXGI_FORMAT_R10G10B10A2_UNORM, DXGI_FORMAT_R10G10B10A2_UNORM, 0, Layout::Rgb10A2},
        {DXGI_FORMAT_R10G10B10A2_TYPELESS, DXGI_FORMAT_R10G10B10A2_UNORM, 0, Layout::Rgb10A2},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT, 1, Layout::Half},
    };
    const std::vector<uint8_t> page(&kPage[0][0], &kPage[0][0] + sizeof kPage);
    for (const Case& c : cases) {
        auto bytes = DrawPage(c.storage, c.view, c.mode, 4, 1, page, 4, 1, {{0, 0, 0, 4, 1, 1}}, {0, 0, 4, 1, 0, 1});
        // Four pixels in one row, so a quarter of the bytes is one texel: 4 bytes, or 8 for
        // halves.
        size_t texel = bytes.size() / 4;
        for (int x = 0; x < 4; ++x) {
            for (int k = 0; k < 4; ++k) {
                double expected = Expected(kPage[x], c.mode, c.layout, k);
                // Halves may differ by a 1024th of the value, about one step of their ten-bit
                // mantissa; an expected zero must be met exactly. In the other layouts the stored
                // integers must agree, and 1e-9 only absorbs the division.
                double tolerance = c.layout == Layout::Half ? std::fabs(expected) / 1024 : 1e-9;
                EXPECT_NEAR(expected, Channel(&bytes[x * texel], c.layout, k), tolerance)
                    << "format " << c.storage << " pixel " << x << " channel " << k;
            }
        }
    }
}

// Every premultiplied texel a page can hold, more or less: colours up to their alpha.
std::vector<uint8_t> VariedPage(UINT width, UINT height) {
    std::vector<uint8_t> page(size_t{width} * height * 4);
    // A fixed seed gives the same page on each run, so a failure can be repeated. The
    // multiplication wraps, as unsigned arithmetic allows.
    uint32_t seed = 12345;
    for (size_t i = 0; i < page.size(); i += 4) {
        seed = seed * 1103515245 + 12345;
        uint8_t alpha = static_cast<uint8_t>(seed >> 24);
        // The remainder keeps each colour from 0 to alpha, as premultiplied pixels require: with
        // alpha 127 it is at most 127. With alpha 0 the colours are 0 too.
        for (int k = 0; k < 3; ++k) page[i + k] = static_cast<uint8_t>(alpha ? (seed >> (8 * k)) % (alpha + 1u) : 0);
        page[i + 3] = alpha;
    }
    return page;
}

// Right and bottom edges are excluded, as in the copy boxes, so boxes that touch do not overlap.
bool Inside(const std::vector<D3D12_BOX>& boxes, UINT x, UINT y) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const D3D12_BOX& b) {
        return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
    });
}

// A page wider than a few texels, of which only two boxes were ever uploaded, texel for pixel over
// 8-bit targets of both byte orders: uploaded texels blend exactly as the formulas say (odd widths
// leave texels past the last four), and the rest of the target stays as it was cleared.
TEST(GpuDraw, OnlyTheUploadedPartsOfAPageAreBlendedAndExactly) {
    constexpr UINT kWidth = 37, kHeight = 7;
    const std::vector<uint8_t> page = VariedPage(kWidth, kHeight);
    // The boxes are 19 and 9 texels wide, which leaves 3 and 1 after groups of four. Neither
    // touches an edge of the page, so there are unwritten texels on all sides.
    const std::vector<D3D12_BOX> uploads = {{3, 1, 0, 22, 3, 1}, {25, 4, 0, 34, 6, 1}};
    const std::pair<DXGI_FORMAT, Layout> targets[] = {{DXGI_FORMAT_B8G8R8A8_UNORM, Layout::Bgra8},
                                                       {DXGI_FORMAT_R8G8B8A8_UNORM, Layout::Rgba8}};
    for (const auto& [format, layout] : targets) {
        auto bytes = DrawPage(format, format, 0, kWidth, kHeight, page, kWidth, kHeight, uploads,
                              {0, 0, kWidth, kHeight, 0, 1});
        for (UINT y = 0; y < kHeight; ++y) {
            for (UINT x = 0; x < kWidth; ++x) {
                // A null texel makes Expected return the clear colour. That is also what blending
                // an unwritten texel gives, since its colour and alpha are zero.
                const uint8_t* texel = Inside(uploads, x, y) ? &page[(size_t{y} * kWidth + x) * 4] : nullptr;
                for (int k = 0; k < 4; ++k) {
                    ASSERT_NEAR(Expected(texel, 0, layout, k), Channel(&bytes[(size_t{y} * kWidth + x) * 4], layout, k), 1e-9)
                        << "format " << format << " pixel " << x << "," << y << " channel " << k;
                }
            }
        }
    }
}

// A page stretched over part of a larger target samples its nearest texel at each pixel centre;
// pixels outside the viewport, and those whose texel was never uploaded, keep the target's colour.
TEST(GpuDraw, AStretchedPageSamplesItsNearestTexel) {
    constexpr UINT kPageWidth = 5, kPageHeight = 3, kWidth = 23, kHeight = 11;
    // Five texels over 17 pixels and three over 8 do not divide evenly, and no pixel centre falls
    // on the edge between two texels, so the nearest one is never in doubt.
    const D3D12_VIEWPORT viewport = {2, 1, 17, 8, 0, 1};
    const std::vector<uint8_t> page = VariedPage(kPageWidth, kPageHeight);
    const std::vector<D3D12_BOX> uploads = {{1, 0, 0, 4, 3, 1}};
    auto bytes = DrawPage(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM, 0, kWidth, kHeight, page,
                          kPageWidth, kPageHeight, uploads, viewport);
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            // Takes the pixel's centre relative to the viewport. For x = 6 that is 4.5 / 17 =
            // 0.265, and times 5 it is 1.32, so texel 1, which is uploaded. For x = 2 it is texel
            // 0, which is not.
            const double u = (x + 0.5 - viewport.TopLeftX) / viewport.Width;
            const double v = (y + 0.5 - viewport.TopLeftY) / viewport.Height;
            const uint8_t* texel = nullptr;
            if (u >= 0 && u < 1 && v >= 0 && v < 1) {
                auto tx = static_cast<UINT>(u * kPageWidth), ty = static_cast<UINT>(v * kPageHeight);
                if (Inside(uploads, tx, ty)) texel = &page[(size_t{ty} * kPageWidth + tx) * 4];
            }
            for (int k = 0; k < 4; ++k) {
                ASSERT_NEAR(Expected(texel, 0, Layout::Rgba8, k), Channel(&bytes[(size_t{y} * kWidth + x) * 4], Layout::Rgba8, k), 1e-9)
                    << "pixel " << x << "," << y << " channel " << k;
            }
        }
    }
}

using GpuTesting::MakeSwapChain;

// Reads the first word of the object as its method table and returns the entry at `slot`. This
// depends on the table pointer coming first, and the code is only compared or patched here, not
// called.
void* MethodSlot(void* object, size_t slot) { return (*static_cast<void***>(object))[slot]; }

// Stands in for Present and counts the calls. As a plain function it receives the object as its
// first argument, and it has no instance, so the count and the way back are static.
struct PresentDetour {
    static inline int calls = 0;
    // Must be set before the first Present after attaching, since Call goes through it without a
    // check.
    static inline HRESULT (*original)(IDXGISwapChain*, UINT, UINT) = nullptr;
    static HRESULT Call(IDXGISwapChain* chain, UINT sync, UINT flags) {
        ++calls;
        return original(chain, sync, flags);
    }
};

TEST(GpuSwapChain, PresentResizeAndSubmissionSlotsAreSharedDetourableCode) {
    Rig first, second;
    auto a = MakeSwapChain(first.queue.Get(), 64, 64, DXGI_FORMAT_R8G8B8A8_UNORM);
    auto b = MakeSwapChain(second.queue.Get(), 32, 16, DXGI_FORMAT_B8G8R8A8_UNORM);
    // The chains differ in device, size and format, yet must share the code in these slots: a
    // detour placed through one chain then catches all the others. Slot 10 of the queue, checked
    // next, is ExecuteCommandLists.
    for (size_t slot : {8, 13, 22}) EXPECT_EQ(MethodSlot(a.Get(), slot), MethodSlot(b.Get(), slot)) << slot;
    EXPECT_EQ(MethodSlot(first.queue.Get(), 10), MethodSlot(second.queue.Get(), 10));

    void* present = MethodSlot(a.Get(), 8);
    void* original = nullptr;
    ASSERT_TRUE(Engine::AttachDetour(present, reinterpret_cast<void*>(&PresentDetour::Call), &original));
    PresentDetour::original = reinterpret_cast<HRESULT (*)(IDXGISwapChain*, UINT, UINT)>(original);
    PresentDetour::calls = 0;
    // The detour was attached through `a` and is called through `b`, which proves the sharing in
    // practice.
    EXPECT_EQ(S_OK, b->Present(0, 0));
    EXPECT_EQ(1u, b->GetCurrentBackBufferIndex());  // the displaced code presented
    EXPECT_EQ(1, PresentDetour::calls);
    ASSERT_TRUE(Engine::DetachDetour(present));
    EXPECT_EQ(S_OK, b->Present(0, 0));
    // The count stands still after detaching, while the Present before it still succeeded.
    EXPECT_EQ(1, PresentDetour::calls);
}

TEST(GpuSwapChain, TheQueueHidesInsideTheObjectAndGetDeviceRefusesIt) {
    struct Case {
        Gpu::SwapChainOptions options;
        int slotHoldingQueue;  // -1: none
        bool getDeviceGivesQueue;
    };
    // Each case gives the word of the object in which the queue is to be found and whether
    // GetDevice may hand the queue out. The first uses the defaults, word 40 and a refusal; slot 0
    // in the last means that the queue is not placed at all.
    const Case cases[] = {
        {{}, 40, false},
        {{100, false}, 100, false},
        {{511, true}, 511, true},
        {{0, false}, -1, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        Gpu::SetSwapChainOptions(c.options);
        auto chain = MakeSwapChain(rig.queue.Get(), 8, 8, DXGI_FORMAT_B8G8R8A8_UNORM);
        // The options apply to chains made after they are set. Going back to the defaults at once
        // keeps them from reaching later tests, and the chain just made keeps its own.
        Gpu::SetSwapChainOptions({});
        auto** words = reinterpret_cast<void**>(chain.Get());
        int found = -1;
        // Word 0 holds the method table, so the search starts at 1. It reads up to word 511, so
        // the object must be at least 512 words long.
        for (int slot = 1; slot <= 511 && found < 0; ++slot) {
            if (words[slot] == rig.queue.Get()) found = slot;
        }
        EXPECT_EQ(c.slotHoldingQueue, found);
        ComPtr<ID3D12CommandQueue> queue;
        EXPECT_EQ(c.getDeviceGivesQueue, SUCCEEDED(chain->GetDevice(IID_PPV_ARGS(&queue))));
        // A refused request must also leave the pointer null.
        EXPECT_EQ(c.getDeviceGivesQueue ? rig.queue.Get() : nullptr, queue.Get());
        ComPtr<ID3D12Device> device;
        EXPECT_EQ(S_OK, chain->GetDevice(IID_PPV_ARGS(&device)));
        EXPECT_EQ(rig.device.Get(), device.Get());
    }
}

TEST(GpuSwapChain, ResizeIsRefusedWhileABackBufferIsHeld) {
    Rig rig;
    // Three buffers, so that the middle one can be held and the last one looked at after the
    // resize.
    auto chain = MakeSwapChain(rig.queue.Get(), 64, 32, DXGI_FORMAT_B8G8R8A8_UNORM, 3);
    ComPtr<ID3D12Resource> held;
    ASSERT_EQ(S_OK, chain->GetBuffer(1, IID_PPV_ARGS(&held)));
    // A count of 0 and an unknown format mean that the present ones are kept, which the
    // description below confirms with 3 buffers and the same format.
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, chain->ResizeBuffers(0, 128, 64, DXGI_FORMAT_UNKNOWN, 0));
    EXPECT_TRUE(HasFault(Gpu::TakeFaults(), "ResizeBuffers while back buffer 1 is still referenced"));
    held.Reset();
    // The same call succeeds once the reference is gone, so the held buffer was the only obstacle.
    EXPECT_EQ(S_OK, chain->ResizeBuffers(0, 128, 64, DXGI_FORMAT_UNKNOWN, 0));
    DXGI_SWAP_CHAIN_DESC d;
    ASSERT_EQ(S_OK, chain->GetDesc(&d));
    EXPECT_EQ(128u, d.BufferDesc.Width);
    EXPECT_EQ(64u, d.BufferDesc.Height);
    EXPECT_EQ(3u, d.BufferCount);
    EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, d.BufferDesc.Format);
    ASSERT_EQ(S_OK, chain->GetBuffer(2, IID_PPV_ARGS(&held)));
    EXPECT_EQ(128u, held->GetDesc().Width);
}

TEST(GpuSwapChain, PresentShowsTheBackBufferInOrderAndReportsARemovedDevice) {
    Rig rig;
    auto chain = MakeSwapChain(rig.queue.Get(), 2, 2, DXGI_FORMAT_R8G8B8A8_UNORM);
    std::vector<Gpu::PresentedImage> shown;
    std::mutex mutex;
    // The observer refers to locals of this test and therefore has to be removed before they go.
    // The lock allows it to run on a thread other than the test's.
    Gpu::SetPresentObserver([&](const Gpu::PresentedImage& image) {
        std::lock_guard lock(mutex);
        shown.push_back(image);
    });

    ComPtr<ID3D12DescriptorHeap> rtvHeap;
    D3D12_DESCRIPTOR_HEAP_DESC rtvDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 2, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ASSERT_EQ(S_OK, rig.device->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&rtvHeap)));
    ComPtr<ID3D12Resource> buffer;
    ASSERT_EQ(S_OK, chain->GetBuffer(chain->GetCurrentBackBufferIndex(), IID_PPV_ARGS(&buffer)));
    // Without a description the view takes the format of the buffer.
    rig.device->CreateRenderTargetView(buffer.Get(), nullptr, rtvHeap->GetCPUDescriptorHandleForHeapStart());
    auto* l = rig.Begin();
    auto toTarget = Transition(buffer.Get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
    l->ResourceBarrier(1, &toTarget);
    const float red[4] = {1, 0, 0, 1};
    l->ClearRenderTargetView(rtvHeap->GetCPUDescriptorHandleForHeapStart(), red, 0, nullptr);
    // The back buffer is left in RENDER_TARGET: Present reports it.
    rig.Submit();
    EXPECT_EQ(S_OK, chain->Present(1, DXGI_PRESENT_TEST));  // tests only, shows nothing
    EXPECT_EQ(S_OK, chain->Present(1, 0));
    EXPECT_EQ(S_OK, chain->Present(1, 0));
    // Queued after both presents, so when Finish returns their images have reached the observer.
    rig.queue->Signal(rig.fence.Get(), ++rig.fenceValue);
    rig.Finish();
    Gpu::SetPresentObserver(nullptr);

    // Three calls but two images: the one with the test flag neither shows anything nor takes a
    // number.
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(1u, shown[0].presentNumber);
    EXPECT_EQ(2u, shown[1].presentNumber);
    // Four red pixels in r, g, b, a order. The second image comes from the other back buffer,
    // which nobody drew to, and is all zero.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}), shown[0].bytes);
    EXPECT_EQ(std::vector<uint8_t>(16, 0), shown[1].bytes);
    auto faults = Gpu::TakeFaults();
    // Only the first buffer gives a fault. Format 28 is R8G8B8A8_UNORM and state 4 is
    // RENDER_TARGET; the second buffer never left the PRESENT state.
    ASSERT_EQ(1u, faults.size());
    EXPECT_TRUE(HasFault(faults, "Present of texture 2x2 format 28 in state 4, not PRESENT"));

    // After removal Present has to fail with the reason given here, and the device has to report
    // that same reason.
    Gpu::RemoveDevice(rig.device.Get(), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(DXGI_ERROR_DEVICE_REMOVED, chain->Present(1, 0));
    EXPECT_EQ(DXGI_ERROR_DEVICE_REMOVED, rig.device->GetDeviceRemovedReason());
}

}  // namespace
