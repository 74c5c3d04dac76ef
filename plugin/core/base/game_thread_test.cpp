/*
 * Tests the thread record and the task queue on objects of their own, and the plug-in's shared
 * ones through the free functions. Log lines are caught by a sink to check when warnings come, and
 * the use count of a shared_ptr held by a task shows when that task is destroyed. Most tests use
 * one helper thread that is joined at once, which keeps their results predictable; the last one
 * posts and drains at the same time.
 */
#include "plugin/core/base/game_thread.h"

#include "plugin/core/base/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vantorel {
namespace {

// Collects the log lines of a test. The vector has no lock, so lines must not be logged from two
// threads at once.
class RecordedLog : public testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([this](Log::Level, std::string_view line) { lines.emplace_back(line); });
    }
    // The sink holds a pointer to this fixture, so it has to go before the fixture is destroyed.
    void TearDown() override { Log::SetSink({}); }

    size_t CountLines(std::string_view start) {
        size_t count = 0;
        for (const std::string& line : lines) count += line.starts_with(start) ? 1 : 0;
        return count;
    }

    std::vector<std::string> lines;
};

// Joins before returning, so the body may capture locals by reference and what it wrote can be
// read right afterwards.
template <typename F>
void OnOtherThread(F&& body) {
    std::thread thread(std::forward<F>(body));
    thread.join();
}

using GameThreadRecordTest = RecordedLog;

TEST_F(GameThreadRecordTest, NoThreadIsTheGameThreadBeforeTheFirstRecord) {
    GameThreadRecord record;
    EXPECT_FALSE(record.IsCurrent());
    record.Record();
    EXPECT_TRUE(record.IsCurrent());
    // Starts as true, so the check below fails if the other thread never sets it.
    bool other = true;
    OnOtherThread([&] { other = record.IsCurrent(); });
    EXPECT_FALSE(other);
}

TEST_F(GameThreadRecordTest, LogsOnlyWhenTheIdChanges) {
    GameThreadRecord record;
    record.Record();
    record.Record();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[thread] game thread "));
    EXPECT_FALSE(lines[0].ends_with(" (changed)"));

    // The first thread is still alive, so the other one cannot have the same id and the record
    // must change.
    OnOtherThread([&] { record.Record(); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].ends_with(" (changed)"));
    EXPECT_FALSE(record.IsCurrent());
}

TEST_F(GameThreadRecordTest, CheckWarnsOnCalls1To3AndEvery2000thPerName) {
    GameThreadRecord record;
    record.Record();
    // Removes the line that Record logged, so that the indices below count warnings only.
    lines.clear();
    EXPECT_TRUE(record.Check("EntityRefs::Hold"));
    OnOtherThread([&] {
        for (int i = 0; i < 4000; ++i) EXPECT_FALSE(record.Check("EntityRefs::Hold"));
        EXPECT_FALSE(record.Check("Doors::Take"));
    });
    // Of 4000 calls, numbers 1, 2, 3, 2000 and 4000 warn, which makes five lines. The second name
    // has a count of its own and so warns on its first call.
    ASSERT_EQ(CountLines("[thread] EntityRefs::Hold called on thread "), 5u);
    EXPECT_TRUE(lines[0].ends_with("(1 times)"));
    EXPECT_TRUE(lines[2].ends_with("(3 times)"));
    EXPECT_TRUE(lines[3].ends_with("(2000 times)"));
    EXPECT_TRUE(lines[4].ends_with("(4000 times)"));
    ASSERT_EQ(CountLines("[thread] Doors::Take called on thread "), 1u);
    EXPECT_TRUE(lines[5].ends_with("(1 times)"));
}

using GameThreadQueueTest = RecordedLog;

// The 4096 posts fill the queue. Refusal 1 warns, the next 499 bring the count to 500 in silence,
// and refusal 501 warns again.
TEST_F(GameThreadQueueTest, HoldsFortyNinetySixThenRefusesWithAThinnedWarning) {
    GameThreadQueue queue;
    for (size_t i = 0; i < GameThreadQueue::kCapacity; ++i) ASSERT_TRUE(queue.Post([] {}));
    EXPECT_FALSE(queue.Post([] {}));
    EXPECT_EQ(CountLines("[thread] task queue is full, task dropped"), 1u);
    for (int i = 0; i < 499; ++i) EXPECT_FALSE(queue.Post([] {}));
    EXPECT_EQ(CountLines("[thread] task queue is full, task dropped"), 1u);
    EXPECT_FALSE(queue.Post([] {}));  // the 501st refusal
    EXPECT_EQ(CountLines("[thread] task queue is full, task dropped"), 2u);
}

TEST_F(GameThreadQueueTest, ThreeHundredWaitingRunAs256ThenFortyFourInOrder) {
    GameThreadQueue queue;
    std::vector<int> ran;
    for (int i = 0; i < 300; ++i) queue.Post([&ran, i] { ran.push_back(i); });
    queue.Drain(GameThreadQueue::kDrainLimit);
    ASSERT_EQ(ran.size(), 256u);
    queue.Drain(GameThreadQueue::kDrainLimit);
    ASSERT_EQ(ran.size(), 300u);
    // Each task pushed its own number, so equality with the index proves the order across both
    // drains.
    for (int i = 0; i < 300; ++i) EXPECT_EQ(ran[i], i);
}

// With room in the limit, the second round of the same drain finds the task that the first one
// posted. With a limit of 1 there is no second round, and it waits for the next drain.
TEST_F(GameThreadQueueTest, ATaskPostedDuringADrainRunsInItWhileTheLimitAllows) {
    GameThreadQueue queue;
    std::vector<std::string> ran;
    queue.Post([&] {
        ran.push_back("first");
        queue.Post([&] { ran.push_back("posted by first"); });
    });
    queue.Drain(GameThreadQueue::kDrainLimit);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted by first"}));

    ran.clear();
    queue.Post([&] {
        ran.push_back("first");
        queue.Post([&] { ran.push_back("posted by first"); });
    });
    queue.Drain(1);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    queue.Drain(1);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(GameThreadQueueTest, AClosedQueueRefusesSilentlyAndKeepsWhatTheTaskHolds) {
    GameThreadQueue queue;
    auto held = std::make_shared<int>(7);
    queue.Post([held] {});
    // The waiting task held the second reference; closing releases it and brings the count from 2
    // back to 1.
    queue.Close();
    EXPECT_EQ(held.use_count(), 1) << "closing destroys the waiting tasks";

    // The list belongs to the whole process and may hold tasks of other tests, so only the
    // difference is compared.
    size_t keptBefore = KeptForeverCount();
    bool ran = false;
    EXPECT_FALSE(queue.Post([held, &ran] { ran = true; }));
    EXPECT_TRUE(lines.empty());
    // Would destroy a task set aside by a full queue, but one refused by a closed queue is not in
    // that list, so the count below stays at 2.
    queue.Drain(GameThreadQueue::kDrainLimit);
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 2) << "a task refused by a closed queue is never destroyed";
    EXPECT_EQ(KeptForeverCount(), keptBefore + 1);

    queue.Open();
    EXPECT_TRUE(queue.Post([&ran] { ran = true; }));
    queue.Drain(GameThreadQueue::kDrainLimit);
    EXPECT_TRUE(ran);
}

TEST_F(GameThreadQueueTest, RefusedTasksAreDestroyedByTheNextDrainNotByThePoster) {
    GameThreadQueue queue;
    for (size_t i = 0; i < GameThreadQueue::kCapacity; ++i) queue.Post([] {});
    auto held = std::make_shared<int>(1);
    // The helper thread has ended when the count is read, so a count of 2 shows that the poster
    // did not destroy the task. The later drain with limit 0 releases it without running anything.
    OnOtherThread([&] { EXPECT_FALSE(queue.Post([held] {})); });
    EXPECT_EQ(held.use_count(), 2);
    queue.Drain(0);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(GameThreadQueueTest, ClearDestroysWithoutRunning) {
    GameThreadQueue queue;
    bool ran = false;
    auto held = std::make_shared<int>(1);
    queue.Post([held, &ran] { ran = true; });
    queue.Clear();
    EXPECT_EQ(held.use_count(), 1);
    // Draining after the clear shows that the task is gone, not merely postponed.
    queue.Drain(GameThreadQueue::kDrainLimit);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(queue.Post([] {})) << "clearing does not close";
}

// The record is shared by the process, so this test records its own thread first and expects
// nothing about an earlier state.
TEST_F(GameThreadRecordTest, ThePluginsRecordAnswersThroughTheFreeFunctions) {
    RecordGameThread();
    EXPECT_TRUE(IsGameThread());
    EXPECT_TRUE(CheckGameThread("test"));
    bool other = true;
    OnOtherThread([&] { other = IsGameThread() || CheckGameThread("test"); });
    EXPECT_FALSE(other);
}

TEST_F(GameThreadQueueTest, ATaskPostedFromAWorkerBeforeTheFirstOpenRunsAtTheFirstDrain) {
    bool ran = false;
    // A queue starts open, so work posted before the first OpenGameThreadQueue is accepted and
    // waits.
    OnOtherThread([&] { EXPECT_TRUE(PostToGameThread([&ran] { ran = true; })); });
    OpenGameThreadQueue();
    DrainGameThreadQueue(GameThreadQueue::kDrainLimit);
    EXPECT_TRUE(ran);
    // Leaves the shared queue closed; a later test that uses it has to open it first.
    CloseGameThreadQueue();
    EXPECT_FALSE(PostToGameThread([] {}));
}

// Four threads post 500 tasks each, 2000 in all, which is below the capacity of 4096; the retry
// loop would cover a refusal.
TEST_F(GameThreadQueueTest, PostsFromManyThreadsEachRunOnce) {
    GameThreadQueue queue;
    std::atomic<int> ran{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                while (!queue.Post([&ran] { ++ran; })) std::this_thread::yield();
            }
        });
    }
    std::thread drainer([&] {
        while (!done || queue.WaitingCount() > 0) queue.Drain(GameThreadQueue::kDrainLimit);
    });
    for (std::thread& poster : posters) poster.join();
    // Set only after all posters have ended, so the drainer cannot stop while tasks may still
    // come. It also goes on until the queue is empty, and as the only drainer it has run each task
    // it took by the time it is joined.
    done = true;
    drainer.join();
    EXPECT_EQ(ran.load(), 2000);
}

}  // namespace
}  // namespace Vantorel
