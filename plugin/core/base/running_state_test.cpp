/*
 * Feeds invented clock readings through AdvanceFrame and compares the times that reach the tick,
 * then checks the three Running callbacks and their record. No real clock is involved in the
 * timing cases, so the results are repeatable.
 */
#include "plugin/core/base/running_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kSecond = 1'000'000'000;

struct Frame {
    int64_t nowNs;
    bool session;  // a network game system exists this frame
};

// One timer serves all frames of a case, and only frames with a session add an entry to the
// result.
std::vector<float> TicksFor(const std::vector<Frame>& frames) {
    Vantorel::FrameTimer timer;
    std::vector<float> ticks;
    for (const Frame& frame : frames) {
        // Stays empty without a session; AdvanceFrame then skips the call but still moves the
        // timer.
        std::function<void(float)> tick;
        if (frame.session) tick = [&](float dt) { ticks.push_back(dt); };
        Vantorel::AdvanceFrame(timer, frame.nowNs, tick);
    }
    return ticks;
}

TEST(RunningStateTest, FrameTimesAsTheTickSeesThem) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        std::vector<float> ticks;
    };
    // In the backwards case, 10 s to 9 s measures -1 s and is clamped to 0; the timer keeps 9 s,
    // so 9.1 s gives 0.1.
    const Case cases[] = {
        {"first frame is 0", {{50 * kSecond, true}}, {0.0f}},
        {"steady frames", {{0, true}, {kSecond / 50, true}, {kSecond / 25, true}}, {0.0f, 0.02f, 0.02f}},
        {"a stall gives 0.25", {{0, true}, {3 * kSecond, true}}, {0.0f, 0.25f}},
        {"0.3 s gives 0.25", {{0, true}, {3 * kSecond / 10, true}}, {0.0f, 0.25f}},
        {"a clock going backwards gives 0", {{10 * kSecond, true}, {9 * kSecond, true}, {9 * kSecond + kSecond / 10, true}},
         {0.0f, 0.0f, 0.1f}},
        {"frames without a session advance the clock without a tick",
         {{0, false}, {5 * kSecond, false}, {5 * kSecond + kSecond / 10, true}},
         {0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> ticks = TicksFor(c.frames);
        // Stops the test on a different count, before the loop below could index past the expected
        // values.
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_FLOAT_EQ(ticks[i], c.ticks[i]) << i;
    }
}

TEST(RunningStateTest, TheUpdateKeepsTheStateRunning) {
    // Null will do for the application, since none of the callbacks uses its argument.
    EXPECT_TRUE(Vantorel::OnRunningEnter(nullptr));
    EXPECT_FALSE(Vantorel::OnRunningUpdate(nullptr));
    EXPECT_TRUE(Vantorel::OnRunningExit(nullptr));
    const Loader::GameState& callbacks = Vantorel::RunningStateCallbacks();
    EXPECT_EQ(callbacks.OnEnter, &Vantorel::OnRunningEnter);
    EXPECT_EQ(callbacks.OnUpdate, &Vantorel::OnRunningUpdate);
    EXPECT_EQ(callbacks.OnExit, &Vantorel::OnRunningExit);
}

}  // namespace
