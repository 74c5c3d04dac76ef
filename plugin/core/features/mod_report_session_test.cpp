// The mod report of a session belongs to its game instance: a report still being built when the
// instance ends is never sent, and the next instance builds its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "plugin/core/features/mod_report_schedule.h"
#include "plugin/core/session/session_test_fixture.h"
#include "tests/support/eventually.h"

namespace Vantorel {
namespace {

using TestSupport::Eventually;

// Builds that are numbered and wait until the test lets them finish; shared with the threads.
struct HeldBuilds {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
};

ModReportSchedule HeldSchedule(const std::shared_ptr<HeldBuilds>& held) {
    return ModReportSchedule(
        [held] {
            std::string report = "MODS|build " + std::to_string(++held->started);
            held->released.wait();
            return report;
        },
        [] { return true; });
}

class ModReportSessionTest : public Testing::SessionTest {
protected:
    // The mod reports among what the system sent.
    std::vector<std::string> SentReports() {
        std::vector<std::string> reports;
        for (const Net::SentMessage& message : sockets_.TakeSent()) {
            std::string bytes(message.bytes.begin(), message.bytes.end());
            if (bytes.find("MODS|") == 4) reports.push_back(bytes.substr(4));
        }
        return reports;
    }
};

TEST_F(ModReportSessionTest, AReportOfAnEndedGameInstanceIsDroppedAndTheNextInstanceBuildsItsOwn) {
    auto held = std::make_shared<HeldBuilds>();
    System().modReport = HeldSchedule(held);
    ConnectAndLogIn();
    ASSERT_TRUE(Eventually([&] { return held->started.load() == 1; }));

    StartNextGameInstance();  // while the first instance's report is still being built
    held->release.set_value();
    ASSERT_TRUE(AwaitModReport(std::chrono::seconds(60)));
    System().modReport = HeldSchedule(held);
    ConnectAndLogIn();

    std::vector<std::string> reports;
    ASSERT_TRUE(Eventually([&] {
        System().GameTick(0);
        for (std::string& report : SentReports()) reports.push_back(report);
        return !reports.empty();
    }));
    System().GameTick(0);
    for (std::string& report : SentReports()) reports.push_back(report);
    EXPECT_EQ(reports, (std::vector<std::string>{"MODS|build 2"}));
    EXPECT_EQ(held->started.load(), 2);
}

}  // namespace
}  // namespace Vantorel
