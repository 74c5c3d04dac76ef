/*
 * Drives the list with chosen frame times, so the tests need no sleeping. Tasks write to locals
 * captured by reference, and RunAll plays the caller that runs what TakeDue returned.
 */
#include "plugin/core/session/run_later.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace Vantorel {
namespace {

void RunAll(std::vector<Task> tasks) {
    for (Task& task : tasks) task();
}

TEST(RunLater, EntriesComeDueInOrderOnTheirClock) {
    RunLaterList list;
    std::vector<int> ran;
    // Added first but due last: due time decides the tick, and insertion order only ranks entries
    // taken together.
    list.Add([&] { ran.push_back(3); }, 0.3);
    list.Add([&] { ran.push_back(1); }, 0.1);
    list.Add([&] { ran.push_back(2); }, 0.1);

    RunAll(list.TakeDue(0.1f));  // clock 0: nothing due
    EXPECT_TRUE(ran.empty());
    // The float 0.1f widens to slightly more than the double 0.1, so the next call finds both 0.1
    // entries due.
    EXPECT_DOUBLE_EQ(list.Clock(), 0.1f);
    RunAll(list.TakeDue(0.1f));  // clock 0.1: both in insertion order
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    RunAll(list.TakeDue(0.25f));  // clock 0.2
    EXPECT_EQ(ran.size(), 2u);
    RunAll(list.TakeDue(0.25f));  // clock 0.45
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Size(), 0u);
}

TEST(RunLater, ANegativeOrNaNDelayIsDueAtTheNextTick) {
    RunLaterList list;
    int ran = 0;
    list.Add([&] { ++ran; }, -5);
    // NaN > 0 is false, so Add stores a delay of 0.
    list.Add([&] { ++ran; }, std::numeric_limits<double>::quiet_NaN());
    RunAll(list.TakeDue(0.016f));
    EXPECT_EQ(ran, 2);
}

TEST(RunLater, ThreeHundredDueRunAs256Then44) {
    RunLaterList list;
    std::vector<int> ran;
    for (int i = 0; i < 300; ++i) list.Add([&ran, i] { ran.push_back(i); }, 0);
    RunAll(list.TakeDue(0.016f));
    EXPECT_EQ(ran.size(), 256u);
    RunAll(list.TakeDue(0.016f));
    ASSERT_EQ(ran.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(ran[i], i);
}

TEST(RunLater, AFullListIgnoresNewCalls) {
    RunLaterList list;
    for (size_t i = 0; i < RunLaterList::kCapacity; ++i) ASSERT_TRUE(list.Add([] {}, 10));
    // The count alone decides: even a call without delay is refused.
    EXPECT_FALSE(list.Add([] {}, 0));
    EXPECT_EQ(list.Size(), RunLaterList::kCapacity);
}

TEST(RunLater, ClearReleasesWithoutCalling) {
    RunLaterList list;
    auto held = std::make_shared<int>(1);
    bool ran = false;
    list.Add([held, &ran] { ran = true; }, 0);
    list.Clear();
    // The stored task holds the second reference, so a count of 1 shows that Clear destroyed it
    // while the list still lives.
    EXPECT_EQ(held.use_count(), 1);
    RunAll(list.TakeDue(1));
    EXPECT_FALSE(ran);
}

TEST(RunLater, TheClockAdvancesByTheFrameTimeAfterCollecting) {
    RunLaterList list;
    bool ran = false;
    list.Add([&] { ran = true; }, 0.25);
    RunAll(list.TakeDue(0.25f));
    EXPECT_FALSE(ran) << "due at 0.25, the clock read 0";
    // A frame time of 0 still collects: the previous call left the clock at exactly 0.25, and an
    // entry is due when the two are equal.
    RunAll(list.TakeDue(0));
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace Vantorel
