/*
 * Checks that events hand out their signal correctly and that waits and sleeps follow the steady
 * clock, both driven by hand and in real time. The driven tests start a second thread, wait until
 * the clock counts it as a sleeper, and only then advance the clock, set the event or release the
 * clock.
 */
#include "platform/win/events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include "tests/support/eventually.h"

namespace {

// Waits in real time (generously) until the condition holds.
using TestSupport::Eventually;

class DrivenClock : public testing::Test {
protected:
    void SetUp() override { Win::DriveSteadyClock(); }
    // Runs after a failed assertion too, so a driven clock doesn't leak into later tests.
    void TearDown() override { Win::ReleaseSteadyClock(); }
};

TEST(EventTest, AutoResetLetsOneWaitThroughAndManualResetStays) {
    Win::HANDLE once = Win::CreateEventW(nullptr, false, true, nullptr);
    Win::HANDLE stays = Win::CreateEventW(nullptr, true, true, nullptr);
    EXPECT_EQ(Win::WaitForSingleObject(once, 0), Win::WAIT_OBJECT_0);
    // The first wait took the signal, and a zero timeout gives up at once.
    EXPECT_EQ(Win::WaitForSingleObject(once, 0), Win::WAIT_TIMEOUT);
    EXPECT_EQ(Win::WaitForSingleObject(stays, 0), Win::WAIT_OBJECT_0);
    EXPECT_EQ(Win::WaitForSingleObject(stays, 0), Win::WAIT_OBJECT_0);
    ASSERT_TRUE(Win::ResetEvent(stays));
    EXPECT_EQ(Win::WaitForSingleObject(stays, 0), Win::WAIT_TIMEOUT);
    EXPECT_TRUE(Win::CloseHandle(once));
    EXPECT_TRUE(Win::CloseHandle(stays));
    EXPECT_FALSE(Win::CloseHandle(nullptr));
    EXPECT_EQ(Win::CreateEventW(nullptr, true, false, u"Named"), nullptr);
}

TEST(EventTest, AHandleThatIsNoEventFailsTheWait) {
    EXPECT_EQ(Win::WaitForSingleObject(nullptr, 0), Win::WAIT_FAILED);
    EXPECT_FALSE(Win::SetEvent(Win::INVALID_HANDLE_VALUE));
}

TEST_F(DrivenClock, ASleeperWakesOnlyWhenTheClockReachesItsTime) {
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        Win::Sleep(1000);
        woke = true;
    });
    // Advancing before the sleeper is registered could let it count its 1000 ms from the later
    // time, and it would then never come due.
    ASSERT_TRUE(Eventually([] { return Win::ClockSleeperCount() == 1; }));
    // In nanoseconds: 999 ms, one short of the sleep. The next step of 1 ms reaches it exactly.
    Win::AdvanceSteadyClock(999'000'000);
    EXPECT_EQ(Win::ClockSleeperCount(), 1u);
    EXPECT_FALSE(woke.load());
    Win::AdvanceSteadyClock(1'000'000);
    EXPECT_EQ(Win::ClockSleeperCount(), 0u);  // due, on its way out
    sleeper.join();
    EXPECT_TRUE(woke.load());
}

TEST_F(DrivenClock, SettingTheEventWakesAWaiterWhileTheClockStandsStill) {
    Win::HANDLE event = Win::CreateEventW(nullptr, false, false, nullptr);
    // The clock stands still, so these 60 seconds can't run out and only SetEvent can end the
    // wait.
    auto waited = std::async(std::launch::async, [event] { return Win::WaitForSingleObject(event, 60'000); });
    ASSERT_TRUE(Eventually([] { return Win::ClockSleeperCount() == 1; }));
    Win::SetEvent(event);
    // This limit is real time, so a lost wake-up fails the test here.
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(waited.get(), Win::WAIT_OBJECT_0);
    EXPECT_EQ(Win::WaitForSingleObject(event, 0), Win::WAIT_TIMEOUT);  // taken by the waiter
    Win::CloseHandle(event);
}

TEST_F(DrivenClock, ReleasingTheClockLetsSleepersGoOnInRealTime) {
    auto slept = std::async(std::launch::async, [] { Win::Sleep(10); });
    ASSERT_TRUE(Eventually([] { return Win::ClockSleeperCount() == 1; }));
    // No advance was made, so the release alone must free the sleeper.
    Win::ReleaseSteadyClock();
    EXPECT_EQ(slept.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(ClockSleepTest, SleepsInRealTimeWhenNotDriven) {
    auto start = std::chrono::steady_clock::now();
    Win::Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
