/*
 * Exercises the clock in two layers. The first tests drive a bare ServerClock with chosen stamps
 * and local times, so every lag and offset can be computed by hand. The session tests run
 * UpdateServerClock frame by frame against test sockets and read back the ping and the text lines
 * sent.
 */
#include "plugin/sync/common/server_clock.h"

#include <gtest/gtest.h>

#include "plugin/core/session/session_test_fixture.h"
#include "plugin/sync/common/sync_state.h"

namespace Vantorel {
namespace {

TEST(ServerClockTest, TheFirstBatchSetsTheBaseAndLaterOnesUnwrap) {
    ServerClock clock;
    AdvanceTimeBase(clock, 0xFFFFFFFFu - 295, 1000);  // 296 ms before the wrap
    EXPECT_TRUE(clock.timeBaseReady);
    EXPECT_EQ(clock.serverMs, 0xFFFFFFFFll - 295);
    EXPECT_EQ(clock.windowStartMs, 1000);
    AdvanceTimeBase(clock, 200, 1500);
    // From 296 ms before the wrap to 200 ms after it is 496 ms, and serverMs goes on above 32
    // bits.
    EXPECT_EQ(clock.serverMs, 0xFFFFFFFFll - 295 + 496);
    EXPECT_EQ(clock.lastBatchStamp, 200u);
    EXPECT_NEAR(EntryServerTime(clock, 150), (clock.serverMs - 50) * 0.001, 1e-9);
    EXPECT_NEAR(EntryServerTime(clock, 0xFFFFFFF0u), (clock.serverMs - 216) * 0.001, 1e-9)
        << "an entry from before the wrap";
}

TEST(ServerClockTest, TheLowestLagOfTwoWindowsDecides) {
    ServerClock clock;
    AdvanceTimeBase(clock, 1000, 5000);  // lag 4000
    AdvanceTimeBase(clock, 1100, 5050);  // lag 3950
    EXPECT_EQ(clock.minLagMs, 3950);
    // 13100 - 5000 is 8100 ms, just past the 8000 ms window, so 3950 moves to the previous window
    // and still decides the offset.
    AdvanceTimeBase(clock, 1200, 13100);  // a new window: lag 11900
    EXPECT_EQ(clock.prevMinLagMs, 3950);
    EXPECT_EQ(clock.minLagMs, 11900);
    SlewOffset(clock, 0.016f);
    EXPECT_TRUE(clock.offsetReady);
    EXPECT_EQ(clock.offsetMs, 30 - 3950) << "half the default ping of 60 ms, minus the lowest lag";
    AdvanceTimeBase(clock, 1300, 21200);  // and one more: the 3950 window is forgotten
    EXPECT_EQ(clock.prevMinLagMs, 11900);
}

TEST(ServerClockTest, TheOffsetSlewsFiveMillisecondsASecondOrJumps) {
    ServerClock clock;
    AdvanceTimeBase(clock, 1000, 1000);  // lag 0
    clock.pingMs = 40;
    SlewOffset(clock, 0.016f);
    EXPECT_EQ(clock.offsetMs, 20);
    clock.pingMs = 500;  // the target moves by 230 ms
    // The target is 250 and the offset 20. The difference of 230 is below the 400 ms jump limit,
    // so one second moves it by 5 ms only.
    SlewOffset(clock, 1);
    EXPECT_DOUBLE_EQ(clock.offsetMs, 25);
    // Ten more steps of 5 ms lead from 25 to 75, still short of 250.
    for (int second = 0; second < 10; ++second) SlewOffset(clock, 1);
    EXPECT_DOUBLE_EQ(clock.offsetMs, 75);
    clock.pingMs = 1000;
    // Half of 1000 plus 1000 gives 1500, which is 1425 away from 75.
    clock.minLagMs = -1000;  // the target is now 1500 ms: more than 400 away
    SlewOffset(clock, 0.016f);
    EXPECT_EQ(clock.offsetMs, 1500);
}

TEST(ServerClockTest, NowIsTheBatchTimeUntilThereIsAnOffset) {
    // Comes before the ServerClock is built, because the clock takes its epoch from the steady
    // clock at construction.
    Win::DriveSteadyClock();
    ServerClock clock;
    EXPECT_EQ(ServerNow(clock), 0);
    AdvanceTimeBase(clock, 7000, LocalClockMs(clock));
    EXPECT_EQ(ServerNow(clock), 7.0);
    // A frame time of 0 is enough: the first offset is set whole, not slewed.
    SlewOffset(clock, 0);
    Win::AdvanceSteadyClock(250'000'000);
    EXPECT_EQ(LocalClockMs(clock), 250);
    // The lag is -7000, so the offset is 7030 ms; with 250 ms of local time that makes 7.28 s.
    EXPECT_NEAR(ServerNow(clock), 7.25 + 0.03, 1e-9);
    Win::ReleaseSteadyClock();
}

class ServerClockSessionTest : public Testing::SessionTest {
protected:
    void TearDown() override {
        Win::ReleaseSteadyClock();
        SessionTest::TearDown();
    }
    // The text lines sent so far (SentTextLine).
    std::vector<std::string> SentTexts() {
        for (const Net::SentMessage& message : sockets_.TakeSent()) {
            if (std::optional<std::string> text = Testing::SentTextLine(message)) texts_.push_back(std::move(*text));
        }
        // The lines pile up in texts_ over the calls, so a later expectation lists the earlier
        // reports too.
        return texts_;
    }
    std::vector<std::string> texts_;
};

TEST_F(ServerClockSessionTest, ReportsThePingEveryFiveSecondsOnceLoggedIn) {
    Connect();
    sockets_.SetPing(System().connection.load(), 2400);
    // 30 frames of 0.25 s are 7.5 s, which puts both the ping query and the report past due.
    for (int frame = 0; frame < 30; ++frame) UpdateServerClock(System(), 0.25f);
    EXPECT_TRUE(SentTexts().empty()) << "nothing before the login";
    EXPECT_EQ(SyncOf(System()).clock.pingMs, 60) << "no ping query before the login";

    ConnectAndLogIn();
    sockets_.SetPing(System().connection.load(), 2400);
    // One frame does both, as the timers kept running before the login, and the query comes before
    // the report, which therefore already says 1000.
    UpdateServerClock(System(), 0.25f);
    EXPECT_EQ(SyncOf(System()).clock.pingMs, 1000) << "a ping is taken as 1000 ms at most";
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"TS|1000"}) << "a report that fell due waits for the login";
    sockets_.SetPing(System().connection.load(), 80);
    // 20 frames of 0.25 s reach the 5 s period exactly, so the report goes out on the last one,
    // after the ping of 80 has been read.
    for (int frame = 0; frame < 20; ++frame) UpdateServerClock(System(), 0.25f);
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"TS|1000", "TS|80"}));
}

TEST_F(ServerClockSessionTest, AConnectionWithoutAMeasuredPingKeepsTheLastOne) {
    ConnectAndLogIn();
    sockets_.SetPing(System().connection.load(), -1);
    // Two seconds cover two query periods; the -1 is passed over each time and the default of 60
    // remains.
    for (int frame = 0; frame < 8; ++frame) UpdateServerClock(System(), 0.25f);
    EXPECT_EQ(SyncOf(System()).clock.pingMs, 60);
}

}  // namespace
}  // namespace Vantorel
