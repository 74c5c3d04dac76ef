#include "plugin/core/mod_report_schedule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/win/clock.h"
#include "tests/support/eventually.h"

namespace Vantorel {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

using TestSupport::Eventually;

// A build that waits until the test lets it finish; shared, so that it may outlive the schedule.
struct HeldBuild {
    std::promise<void> release;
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

TEST_F(ModReportScheduleTest, AFailedBuildSendsNothing) {
    ModReportSchedule schedule([]() -> std::string { throw std::runtime_error("folder walk failed"); },
                               [] { return true; });
    schedule.Start(Send());
    ASSERT_TRUE(Eventually([&] {
        schedule.Poll(Send());
        return !schedule.Building();
    }));
    EXPECT_TRUE(sent.empty());
}

class DrivenSchedule : public ModReportScheduleTest {
protected:
    void SetUp() override { Win::DriveSteadyClock(); }
    void TearDown() override { Win::ReleaseSteadyClock(); }
};

TEST_F(DrivenSchedule, StartsAgainEverySixtySecondsWhileLoggedIn) {
    int builds = 0;
    ModReportSchedule schedule([&] { return "MODS|" + std::to_string(++builds); }, [] { return false; });
    schedule.Tick(true, Send());
    schedule.Start(Send());  // after the login
    ASSERT_EQ(sent.size(), 1u);

    Win::AdvanceSteadyClock(59 * kSecond);
    schedule.Tick(true, Send());
    EXPECT_EQ(sent.size(), 1u);
    Win::AdvanceSteadyClock(kSecond);
    schedule.Tick(true, Send());
    EXPECT_EQ(sent.size(), 2u);

    Win::AdvanceSteadyClock(70 * kSecond);
    schedule.Tick(false, Send());  // not logged in: the time is counted, nothing starts
    EXPECT_EQ(sent.size(), 2u);
    schedule.Tick(true, Send());
    EXPECT_EQ(sent, (std::vector<std::string>{"MODS|1", "MODS|2", "MODS|3"}));

    Win::AdvanceSteadyClock(-5 * kSecond);  // a clock that steps back adds nothing
    schedule.Tick(true, Send());
    Win::AdvanceSteadyClock(59 * kSecond);
    schedule.Tick(true, Send());
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(DrivenSchedule, AFinishedBuildIsSentByTheNextTick) {
    ModReportSchedule schedule([] { return std::string("MODS|async"); }, [] { return true; });
    schedule.Start(Send());
    ASSERT_TRUE(Eventually([&] {
        schedule.Tick(true, Send());
        return !sent.empty();
    }));
    EXPECT_EQ(sent, (std::vector<std::string>{"MODS|async"}));
}

}  // namespace
}  // namespace Vantorel
