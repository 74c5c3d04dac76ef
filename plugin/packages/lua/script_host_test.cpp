/*
 * Tests how ScriptHost assigns command names to resources and how it reads its clock. Each test
 * builds its own ScriptHost on a RecordingHost declared before it, so the host is destroyed last.
 * The expectations within a command test depend on the order of the calls above them.
 */
#include "plugin/packages/lua/script_host.h"

#include <gtest/gtest.h>

#include <thread>

#include "plugin/packages/lua/recording_host.h"

namespace Vantorel::Scripting {
namespace {

using Testing::RecordingHost;

TEST(ScriptHostCommands, ACommandBelongsToOneResource) {
    RecordingHost host;
    ScriptHost scripts(host, ResourceLimits{});
    EXPECT_EQ(scripts.AddCommand("give", "shop"), AddCommandResult::Added);
    // A repeated add by the owner reports Added again; only another resource is turned away.
    EXPECT_EQ(scripts.AddCommand("give", "shop"), AddCommandResult::Added);
    EXPECT_EQ(scripts.AddCommand("give", "jobs"), AddCommandResult::OwnedByAnother);
    EXPECT_EQ(scripts.CommandOwner("give"), "shop");
}

TEST(ScriptHostCommands, TheLimitCountsOnlyTheResourcesOwnCommands) {
    RecordingHost host;
    ResourceLimits limits;
    limits.maxCommands = 2;
    ScriptHost scripts(host, limits);
    EXPECT_EQ(scripts.AddCommand("a", "shop"), AddCommandResult::Added);
    EXPECT_EQ(scripts.AddCommand("b", "shop"), AddCommandResult::Added);
    EXPECT_EQ(scripts.AddCommand("c", "shop"), AddCommandResult::TooMany);
    EXPECT_EQ(scripts.AddCommand("a", "shop"), AddCommandResult::Added);  // already its own
    // Succeeds because jobs has no commands yet, and because the refused add for shop left "c"
    // without an owner.
    EXPECT_EQ(scripts.AddCommand("c", "jobs"), AddCommandResult::Added);
}

TEST(ScriptHostCommands, RemovalOnlyByTheOwner) {
    RecordingHost host;
    ScriptHost scripts(host, ResourceLimits{});
    scripts.AddCommand("a", "shop");
    scripts.AddCommand("b", "shop");
    scripts.AddCommand("c", "jobs");
    // A removal by a resource that doesn't own the name changes nothing.
    scripts.RemoveCommand("a", "jobs");
    EXPECT_EQ(scripts.CommandOwner("a"), "shop");
    scripts.RemoveCommand("a", "shop");
    EXPECT_EQ(scripts.CommandOwner("a"), "");
    // "a" is already gone, so this takes "b" and must leave the command of jobs alone.
    scripts.RemoveCommandsOf("shop");
    EXPECT_EQ(scripts.CommandOwner("b"), "");
    EXPECT_EQ(scripts.CommandOwner("c"), "jobs");
}

TEST(ScriptHostClock, TheDefaultClockIsMonotonicMilliseconds) {
    RecordingHost host;
    ScriptHost scripts(host, ResourceLimits{});
    const double first = scripts.NowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double second = scripts.NowMs();
    // The bounds also pin the unit: 20 ms counted in seconds would give 0.02 and fail here, and in
    // microseconds at least 20,000 and fail below.
    EXPECT_GE(second - first, 19.0);
    EXPECT_LT(second - first, 20'000.0);
}

TEST(ScriptHostClock, AnInjectedClockIsUsed) {
    RecordingHost host;
    double now = 5;
    // The lambda captures `now` by reference, so assigning to it moves the clock without sleeping.
    ScriptHost scripts(host, ResourceLimits{}, [&] { return now; });
    EXPECT_EQ(scripts.NowMs(), 5);
    now = 7.5;
    EXPECT_EQ(scripts.NowMs(), 7.5);
}

}  // namespace
}  // namespace Vantorel::Scripting
