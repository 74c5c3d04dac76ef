/*
 * Tests copying against a clipboard that can be held for a set time and a steady clock that the
 * tests move by hand. The copy runs on its own thread because its retries sleep on that clock, and
 * the helper advances time only while someone sleeps. The fixture resets the clipboard and takes
 * over the clock around each test.
 */
#include "launcher/app/clipboard.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/win/clipboard.h"
#include "platform/win/clock.h"

namespace {

// Copies on another thread while the steady clock moves 1 ms whenever the copy waits for it.
util::Status copy_on_the_driven_clock(const std::string& text) {
    // The async policy is needed: a deferred call would never become ready, and the loop below
    // would not end.
    std::future<util::Status> copied = std::async(std::launch::async, [&text] { return util::copy_text_to_clipboard(text); });
    while (copied.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (Win::ClockSleeperCount() > 0) {
            Win::AdvanceSteadyClock(1'000'000);
        } else {
            // Nobody sleeps yet, so time stands still and the copy gets a chance to reach its next
            // wait or finish.
            std::this_thread::yield();
        }
    }
    return copied.get();
}

class ClipboardWriterTest : public testing::Test {
protected:
    void SetUp() override {
        Win::ResetClipboard();
        Win::DriveSteadyClock();
    }
    void TearDown() override {
        // Gives the clock back, so that later tests do not sleep on one that nobody moves.
        Win::ReleaseSteadyClock();
        Win::ResetClipboard();
    }
};

TEST_F(ClipboardWriterTest, AClipboardHeldForAMomentIsWaitedFor) {
    struct Case {
        std::uint32_t held_ms;
        bool copied;
    };
    // Six tries, 5 ms apart: the last one comes 25 ms after the first.
    const Case cases[] = {{0, true}, {10, true}, {25, true}, {26, false}, {40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held_ms);
        // Clears the text of the case before, so that a refused copy can be seen to leave nothing
        // behind.
        Win::ResetClipboard();
        Win::HoldClipboard(c.held_ms);
        util::Status copied = copy_on_the_driven_clock("s3cret пароль");
        EXPECT_EQ(copied.ok(), c.copied);
        if (c.copied) {
            EXPECT_EQ(Win::ClipboardUnicodeText(), u"s3cret пароль");
        } else {
            EXPECT_EQ(copied.error(), util::kClipboardBusy);
            EXPECT_EQ(Win::ClipboardUnicodeText(), std::nullopt);
        }
    }
}

TEST_F(ClipboardWriterTest, TheEmptyTextIsAnEmptyUnicodeText) {
    // An earlier text shows that the empty one replaces it. The result must be an empty text, not
    // a missing one.
    ASSERT_TRUE(copy_on_the_driven_clock("earlier"));
    ASSERT_TRUE(copy_on_the_driven_clock(""));
    EXPECT_EQ(Win::ClipboardUnicodeText(), u"");
    EXPECT_TRUE(Win::OpenClipboard(nullptr)) << "closed after the copy";
    EXPECT_TRUE(Win::CloseClipboard());
}

}  // namespace
