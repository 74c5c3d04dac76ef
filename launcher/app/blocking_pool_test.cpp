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

TEST(BlockingPool, AThreadForEveryBodyThatFindsNoneIdle) {
    app::BlockingPool pool;
    auto gate = std::make_shared<Gate>();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pool.submit([gate] { gate->wait(); }));
    }
    ASSERT_TRUE(gate->wait_for_waiters(20));
    EXPECT_EQ(pool.threads(), 20u);
    gate->open();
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
