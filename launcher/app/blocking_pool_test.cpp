#include "launcher/app/blocking_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <memory>
#include <vector>

#include "launcher/testing/fake_services.h"

namespace {

using testing_support::Gate;

// Each body comes once the ones before it hold their threads, so that every one finds all threads
// busy and none idle: the pool grows by one for each.
TEST(BlockingPool, AThreadForEveryBodyThatFindsNoneIdle) {
    app::BlockingPool pool;
    auto gate = std::make_shared<Gate>();
    // Opened on every way out, also a failed check's, so that the pool's end finds its bodies done.
    std::unique_ptr<Gate, void (*)(Gate*)> opened_at_end(gate.get(), [](Gate* held) { held->open(); });
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(pool.submit([gate] { gate->wait(); }));
        ASSERT_TRUE(gate->wait_for_waiters(i)) << "body " << i << " found no thread";
        EXPECT_EQ(pool.threads(), std::size_t(i));
        EXPECT_EQ(pool.idle(), 0u);
    }
}

TEST(BlockingPool, IdleThreadsTakeTheNextBodies) {
    app::BlockingPool pool;
    for (int round = 0; round < 5; ++round) {
        std::promise<void> done;
        ASSERT_TRUE(pool.submit([&] { done.set_value(); }));
        done.get_future().wait();
        while (pool.idle() != pool.threads()) {
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(pool.threads(), 1u);
}

TEST(BlockingPool, BeyondTheLimitBodiesWaitForAFreeThread) {
    auto gate = std::make_shared<Gate>();
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    {
        app::BlockingPool pool(2);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(pool.submit([&, gate] {
                ++started;
                gate->wait();
                ++ended;
            }));
        }
        ASSERT_TRUE(gate->wait_for_waiters(2));
        EXPECT_EQ(started, 2);
        EXPECT_EQ(pool.threads(), 2u);
        gate->open();
    }
    EXPECT_EQ(ended, 4);
}

TEST(BlockingPool, IdleThreadsEndAndThePoolWaitsForItsBodies) {
    std::atomic<int> ran{0};
    {
        app::BlockingPool pool(8, std::chrono::milliseconds(1));
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(pool.submit([&] { ++ran; }));
        }
    }
    EXPECT_EQ(ran, 8);
}

}  // namespace
