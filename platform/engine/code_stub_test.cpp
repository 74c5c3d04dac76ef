/*
 * Exercises stubs as a plug-in would: compare the leading bytes, divert calls, call the original,
 * put the stub back. The stub tests share one registered test function, and the detour reaches the
 * original through a file-level pointer that must be set before the diverted stub is called. The
 * last test feeds hand-made byte arrays to the branch reader and runs none of them.
 */
#include "platform/engine/code_stub.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/script_call.h"

namespace {

constexpr uint32_t kTestId = 0x7E570001;

int Body(int x) { return x * 10; }

using BodyFn = int (*)(int);
BodyFn original = nullptr;
int detourCalls = 0;

int Detour(int x) {
    ++detourCalls;
    return original(x) + 1;
}

BodyFn Stub() { return reinterpret_cast<BodyFn>(Engine::RegisterAddress(kTestId, reinterpret_cast<void*>(&Body))); }

TEST(CodeStubTest, TheLeadingBytesMatchUnlessTheBuildDiffers) {
    uintptr_t executor = Engine::ResolveAddress(Engine::kScriptExecutorAddressId);
    ASSERT_NE(executor, 0u);
    EXPECT_TRUE(Engine::MatchesGameBuild(Engine::kScriptExecutorAddressId, executor));
    EXPECT_FALSE(Engine::MatchesGameBuild(Engine::kScriptExecutorAddressId, 0));
    EXPECT_EQ(Engine::ResolveAddress(0xDEADBEEF), 0u);

    // Another game build: other bytes at the same function.
    std::vector<uint8_t> otherBuild = {0x48, 0x89, 0x5C, 0x24, 0x08};
    Engine::SetExpectedBuildBytes({{Engine::kScriptExecutorAddressId, otherBuild}});
    EXPECT_FALSE(Engine::MatchesGameBuild(Engine::kScriptExecutorAddressId, executor));
    EXPECT_FALSE(Engine::MatchesGameBuild(kTestId, reinterpret_cast<uintptr_t>(Stub())));  // no expectation
    // The expectations outlive this test. The detour test needs them restored, as it ends by
    // matching the test id, which has no entry in the replaced set.
    Engine::RestoreExpectedBuildBytes();
    EXPECT_TRUE(Engine::MatchesGameBuild(Engine::kScriptExecutorAddressId, executor));
}

TEST(CodeStubTest, ADetourDivertsCallsAndTheOriginalStaysCallable) {
    BodyFn stub = Stub();
    EXPECT_EQ(stub(4), 40);

    void* displaced = nullptr;
    ASSERT_TRUE(Engine::AttachDetour(reinterpret_cast<void*>(stub), reinterpret_cast<void*>(&Detour), &displaced));
    original = reinterpret_cast<BodyFn>(displaced);
    EXPECT_FALSE(Engine::MatchesGameBuild(kTestId, reinterpret_cast<uintptr_t>(stub)));  // the code is patched
    // The detour gets 40 from the displaced code and adds 1.
    EXPECT_EQ(stub(4), 41);
    EXPECT_EQ(detourCalls, 1);
    // The trampoline runs the saved leading bytes and enters the stub behind the patch, so the
    // detour isn't counted again.
    EXPECT_EQ(original(5), 50);
    EXPECT_EQ(detourCalls, 1);

    // One detour at a time; only stubs.
    EXPECT_FALSE(Engine::AttachDetour(reinterpret_cast<void*>(stub), reinterpret_cast<void*>(&Detour), &displaced));
    EXPECT_FALSE(Engine::AttachDetour(reinterpret_cast<void*>(&Body), reinterpret_cast<void*>(&Detour), &displaced));

    ASSERT_TRUE(Engine::DetachDetour(reinterpret_cast<void*>(stub)));
    EXPECT_FALSE(Engine::DetachDetour(reinterpret_cast<void*>(stub)));
    EXPECT_EQ(stub(4), 40);
    EXPECT_EQ(detourCalls, 1);
    // A detour still running at the detach may call the displaced code afterwards.
    EXPECT_EQ(original(6), 60);
    // The detach wrote the recorded leading bytes back, so the comparison that failed under the
    // patch succeeds again.
    EXPECT_TRUE(Engine::MatchesGameBuild(kTestId, reinterpret_cast<uintptr_t>(stub)));
}

TEST(BranchTargetTest, TheCallOrJumpAtAPlaceIsRead) {
    uint8_t call[13] = {0xE8, 0x10, 0, 0, 0};
    EXPECT_EQ(Engine::BranchTargetAt(call), reinterpret_cast<uintptr_t>(call) + 5 + 0x10);
    // The offset is little-endian 0xFFFFFFFB, which is -5. It counts from the end of the five-byte
    // call, so the target is the call's own first byte.
    uint8_t back[13] = {0xE8, 0xFB, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Engine::BranchTargetAt(back), reinterpret_cast<uintptr_t>(back)) << "a call to itself";
    // The address bytes are stored lowest first, so 88 77 ... 11 reads as 0x1122334455667788.
    uint8_t jump[13] = {0x49, 0xBB, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x41, 0xFF, 0xE3};
    EXPECT_EQ(Engine::BranchTargetAt(jump), 0x1122334455667788u);
    jump[12] = 0xE0;  // jmp rax: another register
    EXPECT_EQ(Engine::BranchTargetAt(jump), 0u);
    uint8_t other[13] = {0x90};
    EXPECT_EQ(Engine::BranchTargetAt(other), 0u);
}

}  // namespace
