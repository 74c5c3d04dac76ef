/*
 * Checks who owns a block once it is handed over, which thread may use the clipboard and how long
 * a hold lasts. Clipboard and clock are shared by the whole process, so the fixture resets them
 * around the tests. Calls from a second thread run through std::async and are waited for at once,
 * which keeps the steps in a fixed order.
 */
#include "platform/win/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include "platform/win/clock.h"

namespace {

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override { Win::ResetClipboard(); }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT, so a driven clock does not carry over into the
        // next test.
        Win::ReleaseSteadyClock();
        Win::ResetClipboard();
    }

    static Win::HGLOBAL TextMemory(std::u16string_view text) {
        // One unit more than the text: the terminating zero is not copied but comes from the
        // zeroed allocation. u"x" takes (1 + 1) * 2 = 4 bytes.
        Win::HGLOBAL memory = Win::GlobalAlloc(Win::GMEM_MOVEABLE | Win::GMEM_ZEROINIT, (text.size() + 1) * 2);
        auto* units = static_cast<char16_t*>(Win::GlobalLock(memory));
        std::memcpy(units, text.data(), text.size() * 2);
        Win::GlobalUnlock(memory);
        return memory;
    }
};

TEST_F(ClipboardTest, TextHandedOverStaysOnTheClipboard) {
    ASSERT_TRUE(Win::OpenClipboard(nullptr));
    EXPECT_TRUE(Win::EmptyClipboard());
    Win::HGLOBAL memory = TextMemory(u"пароль 1");
    EXPECT_EQ(Win::SetClipboardData(Win::CF_UNICODETEXT, memory), memory);
    EXPECT_TRUE(Win::CloseClipboard());
    EXPECT_EQ(Win::ClipboardUnicodeText(), u"пароль 1");
    // The clipboard owns the memory now: an empty clipboard frees it.
    ASSERT_TRUE(Win::OpenClipboard(nullptr));
    EXPECT_TRUE(Win::EmptyClipboard());
    EXPECT_TRUE(Win::CloseClipboard());
    // The handle is no longer among the live blocks, which shows that emptying freed the block.
    EXPECT_EQ(Win::GlobalLock(memory), nullptr);
    EXPECT_EQ(Win::ClipboardUnicodeText(), std::nullopt);
}

TEST_F(ClipboardTest, OneThreadAtATimeHasItOpen) {
    ASSERT_TRUE(Win::OpenClipboard(nullptr));
    // std::launch::async forces a new thread; a deferred call would run on this thread inside
    // get() and prove nothing about other threads.
    EXPECT_FALSE(std::async(std::launch::async, [] { return Win::OpenClipboard(nullptr); }).get());
    EXPECT_FALSE(std::async(std::launch::async, [] { return Win::CloseClipboard(); }).get());
    Win::HGLOBAL memory = TextMemory(u"x");
    EXPECT_EQ(std::async(std::launch::async, [memory] { return Win::SetClipboardData(Win::CF_UNICODETEXT, memory); }).get(),
              nullptr);
    EXPECT_TRUE(Win::CloseClipboard());
    EXPECT_FALSE(Win::CloseClipboard());
    EXPECT_EQ(Win::SetClipboardData(Win::CF_UNICODETEXT, memory), nullptr) << "not open";
    // The refused handovers left the block with the caller, who therefore still has to free it.
    EXPECT_EQ(Win::GlobalFree(memory), nullptr);
    EXPECT_EQ(Win::GlobalFree(memory), memory) << "freed already";
}

TEST_F(ClipboardTest, AHoldLastsItsSpanOfTheSteadyClock) {
    Win::DriveSteadyClock();
    Win::HoldClipboard(10);
    EXPECT_FALSE(Win::OpenClipboard(nullptr));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_ACCESS_DENIED);
    // 10 ms are 10,000,000 ns, so one nanosecond of the hold is left here and the next step ends
    // it exactly.
    Win::AdvanceSteadyClock(9'999'999);
    EXPECT_FALSE(Win::OpenClipboard(nullptr));
    Win::AdvanceSteadyClock(1);
    EXPECT_TRUE(Win::OpenClipboard(nullptr));
    EXPECT_TRUE(Win::CloseClipboard());
}

}  // namespace
