/*
 * Drives the schedule with builders the tests control, so that the moments before, during and
 * after a build can each be checked. A held build blocks on a shared future until the test
 * releases it, and Eventually bridges the gap between the test's thread and the build's. Reports
 * reach the fixture's list only through the sender given to Start or Poll, both called on the
 * test's thread, so the list needs no lock.
 */
#include "plugin/core/features/mod_report_schedule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/support/eventually.h"

namespace Vantorel {
namespace {

using TestSupport::Eventually;

// A build that waits until the test lets it finish; shared, so that it may outlive the schedule.
struct HeldBuild {
    std::promise<void> release;
    // Initialised from `release`, so it has to be declared after it.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> builds{0};
    std::atomic<bool> finished{false};
};

class ModReportScheduleTest : public testing::Test {
protected:
    ModReportSchedule::Sender Send() {
        return [this](const std::string& report) { sent.push_back(report); };
    }
    std::vector<std::string> sent;
};

TEST_F(ModReportScheduleTest, WithoutItsOwnThreadTheReportGoesOutInTheCallThatStartsIt) {
    // A plain int will do: with the switch off, the builder runs inside Start on this thread.
    int builds = 0;
    ModReportSchedule schedule([&] { return "MODS|" + std::to_string(++builds); }, [] { return false; });
    schedule.Start(Send());
    EXPECT_EQ(sent, (std::vector<std::string>{"MODS|1"}));
    EXPECT_FALSE(schedule.Building());
}

TEST_F(ModReportScheduleTest, BuildsOneReportAtATimeOffTheGameThread) {
    auto held = std::make_shared<HeldBuild>();
    std::thread::id gameThread = std::this_thread::get_id();
    std::atomic<bool> builtElsewhere{false};
    ModReportSchedule schedule(
        [held, gameThread, &builtElsewhere] {
            // Stored before the counter goes up, so a test that has seen the count reach 1 can
            // rely on this flag.
            builtElsewhere = std::this_thread::get_id() != gameThread;
            ++held->builds;
            held->released.wait();
            return std::string("MODS|built");
        },
        [] { return true; });

    schedule.Start(Send());
    schedule.Start(Send());  // one is being built: nothing more
    ASSERT_TRUE(Eventually([&] { return held->builds.load() == 1; }));
    schedule.Poll(Send());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(schedule.Building());

    held->release.set_value();
    // Releasing only wakes the build; its report becomes ready a little later, hence the repeated
    // Poll. The Poll that finds it ready also empties the pending future, which turns Building
    // false.
    ASSERT_TRUE(Eventually([&] {
        schedule.Poll(Send());
        return !sent.empty();
    }));
    EXPECT_EQ(sent, (std::vector<std::string>{"MODS|built"}));
    EXPECT_EQ(held->builds.load(), 1);
    EXPECT_TRUE(builtElsewhere.load());
    EXPECT_FALSE(schedule.Building());
}

TEST_F(ModReportScheduleTest, ASessionThatEndsDuringABuildNeitherWaitsNorSends) {
    auto held = std::make_shared<HeldBuild>();
    {
        // Destroying the schedule drops a future that came from a promise, which does not block as
        // one from std::async would. The thread's copy of the builder keeps `held` alive.
        ModReportSchedule schedule(
            [held] {
                ++held->builds;
                held->released.wait();
                held->finished = true;
                return std::string("MODS|late");
            },
            [] { return true; });
        schedule.Start(Send());
        ASSERT_TRUE(Eventually([&] { return held->builds.load() == 1; }));
    }  // the build is still waiting: leaving the scope did not wait for it
    EXPECT_FALSE(held->finished.load());
    held->release.set_value();
    ASSERT_TRUE(Eventually([&] { return held->finished.load(); }));
    EXPECT_TRUE(sent.empty());
}

TEST_F(ModReportScheduleTest, WaitingForABuildEndsWithItAndLeavesItsReportToThePoll) {
    auto held = std::make_shared<HeldBuild>();
    ModReportSchedule schedule(
        [held] {
            ++held->builds;
            held->released.wait();
            return std::string("MODS|awaited");
        },
        [] { return true; });
    EXPECT_TRUE(schedule.WaitForBuild(std::chrono::milliseconds(0)));  // nothing to wait for
    schedule.Start(Send());
    ASSERT_TRUE(Eventually([&] { return held->builds.load() == 1; }));
    EXPECT_FALSE(schedule.WaitForBuild(std::chrono::milliseconds(20)));

    held->release.set_value();
    // The 60 s are only a ceiling: the wait returns once the report is ready and leaves it in the
    // pending future.
    EXPECT_TRUE(schedule.WaitForBuild(std::chrono::seconds(60)));
    EXPECT_TRUE(sent.empty());
    schedule.Poll(Send());
    EXPECT_EQ(sent, (std::vector<std::string>{"MODS|awaited"}));
}

TEST_F(ModReportScheduleTest, AFailedBuildSendsNothing) {
    ModReportSchedule schedule([]() -> std::string { throw std::runtime_error("folder walk failed"); },
                               [] { return true; });
    schedule.Start(Send());
    // Watches Building, since no report will ever arrive: Poll takes the future out before get()
    // rethrows, so the failure also frees the schedule for the next Start.
    ASSERT_TRUE(Eventually([&] {
        schedule.Poll(Send());
        return !schedule.Building();
    }));
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace Vantorel
