/*
 * Checks that a driven clock stands still, follows moves in both directions and ignores them once
 * released, and that the fields of the local time lie in their ranges.
 */
#include "platform/win/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, ADrivenClockMovesOnlyWhenAdvanced) {
    Win::DriveSteadyClock();
    int64_t start = Win::SteadyClockNs();
    uint64_t startTicks = Win::GetTickCount64();
    EXPECT_EQ(Win::SteadyClockNs(), start);

    Win::AdvanceSteadyClock(30'000'000'000);
    EXPECT_EQ(Win::SteadyClockNs(), start + 30'000'000'000);
    // Exact although GetTickCount64 rounds down: whole milliseconds were added, so the remainder
    // cut off is the same in both readings.
    EXPECT_EQ(Win::GetTickCount64(), startTicks + 30'000);

    Win::AdvanceSteadyClock(-5'000'000'000);
    EXPECT_EQ(Win::SteadyClockNs(), start + 25'000'000'000);

    Win::ReleaseSteadyClock();
    int64_t real = Win::SteadyClockNs();
    Win::AdvanceSteadyClock(1'000'000'000'000);  // ignored on real time
    // Real time runs on between the two reads, so the difference can only be bounded.
    EXPECT_LT(Win::SteadyClockNs() - real, 1'000'000'000'000);
}

}  // namespace

namespace {

TEST(ClockTest, LocalTimeIsAWallClockTime) {
    Win::SYSTEMTIME now = Win::GetLocalTime();
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
    EXPECT_LE(now.wHour, 23);
    EXPECT_LE(now.wMilliseconds, 999);
}

}  // namespace
