/*
 * Drives whole resources through the shared fixture and judges them by the lines their scripts log
 * to a recording host. Start builds a resource from script texts and runs their top levels; later
 * work arrives through Enqueue and happens in Tick. The first group covers script order, the
 * available libraries, error reports and the limits of a single call. The second covers what
 * builds up over ticks: repeated violations, threads, waits, the message queue and memory. Limits
 * are set before Start in nearly all tests, and time comes from a clock the test moves by hand
 * unless it asks for the real one.
 */
#include "plugin/packages/lua/resource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/packages/lua/resource_fixture.h"

namespace Vantorel::Scripting {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Testing::ResourceFixture;

class ResourceTest : public ResourceFixture {};

// Shows the three log levels: 0 for print, 1 for a warning, 2 for an error. A log call without
// arguments still gives a line, with empty text.
TEST_F(ResourceTest, RunsEachScriptInOrderAndLogsUnderItsName) {
    auto resource = Start({"print('first', 1, nil)", "log.warn('second')", "log.error()"});
    ASSERT_EQ(host.lines.size(), 3u);
    EXPECT_EQ(host.lines[0].resource, "res");
    EXPECT_EQ(host.lines[0].text, "first 1 nil");
    EXPECT_EQ(host.lines[0].level, 0);
    EXPECT_EQ(host.lines[1].level, 1);
    EXPECT_EQ(host.lines[2].level, 2);
    EXPECT_EQ(host.lines[2].text, "");
}

// The globals are checked in the order they are printed. require is the exception to note: it is a
// function although package is nil. From the base library dofile, loadfile and collectgarbage are
// gone, and so is string.dump.
TEST_F(ResourceTest, OpensOnlyTheSafeLibraries) {
    auto resource = Start({
        "print(type(io), type(os), type(package), type(debug), type(require), type(dofile), type(loadfile),"
        " type(collectgarbage), type(string.dump), type(utf8.char), type(math.floor), type(coroutine.wrap),"
        " type(table.concat))",
    });
    EXPECT_THAT(host.Texts(),
                ElementsAre("nil nil nil nil function nil nil nil nil function function function function"));
}

// Each script runs on its own, so an error in the first costs only the rest of that script.
TEST_F(ResourceTest, AScriptErrorIsReportedAndTheOtherScriptsStillRun) {
    auto resource = Start({"error('boom')", "print('after')"});
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[0].level, 2);
    EXPECT_THAT(host.lines[0].text, HasSubstr("res/main1.lua:1: boom"));
    EXPECT_THAT(host.lines[0].text, HasSubstr("stack traceback:\n"));
    EXPECT_EQ(host.lines[1].text, "after");
}

// Script text cannot forge log lines: control bytes go, the traceback keeps its line feeds.
TEST_F(ResourceTest, ReportedErrorsAreCleanedAndCut) {
    // Level 0 keeps Lua from adding a position, so the report starts with the script's own text.
    // The third script hides a line feed in a function name, which can reach the report through
    // the traceback instead of the message.
    auto resource = Start({"error('bad\\r\\n[packages] forged\\1', 0)", "error(string.rep('x', 5000), 0)",
                           "_G['f\\n[packages] forged'] = function() error('in f', 0) end _G['f\\n[packages] forged']()"});
    ASSERT_EQ(host.lines.size(), 3u);
    // The carriage return, the line feed and the byte 1 each become one space, which gives two
    // spaces after "bad" and one after "forged".
    EXPECT_THAT(host.lines[0].text, testing::StartsWith("bad  [packages] forged \nstack traceback:\n"));
    // The cut applies to the finished report, so the 5000 bytes of message leave no room for the
    // traceback.
    EXPECT_EQ(host.lines[1].text.size(), 4096u);
    for (const auto& line : host.lines) EXPECT_THAT(line.text, testing::Not(HasSubstr("\n[packages]")));
}

TEST_F(ResourceTest, AnEndlessTopLevelIsStoppedByTheInstructionLimit) {
    // Puts the time limit out of reach, so that only the instruction limit can stop the loop.
    limits.callTimeMs = 1e9;
    auto resource = Start({"while true do end", "print('still running')"});
    EXPECT_THAT(host.FirstLines(), ElementsAre("a call is stopped: the instruction limit of one call is exceeded (1 of 10)",
                                          "still running"));
    // One violation ends the call, not the resource; that takes ten.
    EXPECT_FALSE(resource->Stopped());
}

// The budget is counted, not sampled: half the instructions give half the loop runs.
TEST_F(ResourceTest, HalvingTheInstructionBudgetHalvesTheLoopCount) {
    limits.callTimeMs = 1e9;
    // Starts a fresh resource for each budget. The global n outlives the stopped script, so the
    // second script can print how far the loop came.
    auto count = [this](uint64_t budget) {
        limits.instructionsPerCall = budget;
        host.lines.clear();
        auto resource = Start({"n = 0 while true do n = n + 1 end", "print(n)"});
        return std::stod(host.lines.at(1).text);
    };
    const double full = count(2'000'000);
    const double half = count(1'000'000);
    // Ensures the count is large enough for the fixed cost around the loop to vanish in the
    // tolerance of 0.002 below.
    EXPECT_GT(half, 100'000);
    EXPECT_NEAR(full / half, 2.0, 2.0 * 0.001);
}

// If a limit were an ordinary error, the first script would catch it and loop forever. In the
// second, neither the handler nor the print after xpcall may run, so the only output is the
// report. Each script counts as one violation.
TEST_F(ResourceTest, PcallCannotOutlastALimit) {
    limits.callTimeMs = 1e9;
    auto resource = Start({
        "while true do pcall(function() while true do end end) end",
        "local ok = xpcall(function() while true do end end, function() print('handler') end) print('xpcall', ok)",
        "print('next')",
    });
    EXPECT_THAT(host.FirstLines(), ElementsAre("a call is stopped: the instruction limit of one call is exceeded (1 of 10)",
                                          "a call is stopped: the instruction limit of one call is exceeded (2 of 10)",
                                          "next"));
}

TEST_F(ResourceTest, TheTimeLimitTripsExactlyPastTheDeadline) {
    limits.instructionsPerCall = 1e12;
    limits.callTimeMs = 100;
    // The clock stands at the deadline: the call is within its time.
    host.onLog = [this](const std::string& text) {
        // The clock moves only when the script logs "tick", so time passes in the middle of the
        // call. The long loop afterwards gives the limit check a chance to run.
        if (text == "tick") clockMs = 100;
    };
    auto atDeadline = Start({"print('tick') for i = 1, 100000 do end print('done')"});
    EXPECT_THAT(host.Texts(), ElementsAre("tick", "done"));

    host.lines.clear();
    // Back to zero, so that the second call starts afresh and ends up 0.001 ms past its limit.
    clockMs = 0;
    host.onLog = [this](const std::string& text) {
        if (text == "tick") clockMs = 100.001;
    };
    auto past = Start({"print('tick') for i = 1, 100000 do end print('done')"});
    EXPECT_THAT(host.FirstLines(), ElementsAre("tick", "a call is stopped: the time limit of one call is exceeded (1 of 10)"));
}

TEST_F(ResourceTest, ABusyLoopStopsSoonAfterTheTimeLimitOnTheRealClock) {
    // The other tests move time by hand; this one shows that the check also happens often enough
    // in a tight loop.
    useRealClock = true;
    limits.instructionsPerCall = 1e15;
    limits.callTimeMs = 100;
    const double started = SteadyClockMs();
    auto resource = Start({"local x = 0 while true do x = x + 1 end"});
    const double elapsed = SteadyClockMs() - started;
    EXPECT_THAT(host.FirstLines(), ElementsAre("a call is stopped: the time limit of one call is exceeded (1 of 10)"));
    EXPECT_GE(elapsed, 100);
    EXPECT_LT(elapsed, 100 + 5000);  // generous: sanitizers on a loaded two-core machine
}

}  // namespace
}  // namespace Vantorel::Scripting

namespace Vantorel::Scripting {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Testing::ResourceFixture;

// Adds a resource that breaks a limit on demand, for the tests that count violations.
class ResourceLimitsTest : public ResourceFixture {
protected:
    // A resource whose interface message "spin" loops forever: each message is one violation.
    std::unique_ptr<Resource> Spinner() {
        limits.callTimeMs = 1e9;
        // Small, so that each endless loop ends quickly.
        limits.instructionsPerCall = 20'000;
        return Start({"ui.on('spin', function() while true do end end)"});
    }

    // One message and one tick make one call, hence one violation. The tick time is also what
    // forgiveness is measured by.
    void Spin(Resource& resource, double atMs) {
        resource.Enqueue({InboundKind::UiMessage, "res", "spin", ""});
        resource.Tick(atMs);
    }
};

TEST_F(ResourceLimitsTest, TenViolationsWithinAMinuteStopTheResource) {
    auto resource = Spinner();
    // Ticks at 0 to 9000 ms, too close together for any violation to be forgiven.
    for (int i = 0; i < 10; ++i) Spin(*resource, i * 1000.0);
    EXPECT_TRUE(resource->Stopped());
    EXPECT_EQ(host.lines.back().text, "the resource is stopped after repeated limit violations");
    // The tenth violation is still reported itself, just before the line about the stop.
    EXPECT_THAT(host.lines[host.lines.size() - 2].text, HasSubstr("(10 of 10)"));
}

TEST_F(ResourceLimitsTest, ViolationsSpreadOverMinutesAreForgiven) {
    auto resource = Spinner();
    // Each tick takes one violation back before the message adds a new one, so the count goes 1,
    // 0, 1 and never reaches 2.
    for (int i = 0; i < 9; ++i) Spin(*resource, i * 61'000.0);
    EXPECT_FALSE(resource->Stopped());
    EXPECT_THAT(host.lines.back().text, HasSubstr("(1 of 10)"));
}

// The second refused function would end at once, yet it is refused too: the limit is checked
// before a thread is created.
TEST_F(ResourceLimitsTest, ThreadLimit) {
    limits.maxThreads = 256;
    auto resource = Start({
        "for i = 1, 255 do CreateThread(function() Wait(1000) end) end"
        " print(pcall(CreateThread, function() end))"
        " print(pcall(CreateThread, function() Wait(10) end))",
    });
    // The top level is a thread itself; the 255 waiting ones fill the limit.
    EXPECT_THAT(host.FirstLines(), ElementsAre("false too many threads (limit 256)", "false too many threads (limit 256)"));
}

// Both threads reach their first pause during Start. A bare yield counts as Wait(0), and threads
// due at the same time run in the order they were created.
TEST_F(ResourceLimitsTest, AThreadThatWaitsZeroOrYieldsRunsOncePerTick) {
    auto resource = Start({
        "CreateThread(function() while true do Wait(0) print('wait') end end)"
        " CreateThread(function() while true do coroutine.yield() print('yield') end end)",
    });
    resource->Tick(16);
    resource->Tick(32);
    EXPECT_THAT(host.Texts(), ElementsAre("wait", "yield", "wait", "yield"));
}

// The wait counts from tick time 0, so the thread is due at 100 and not at 99.
TEST_F(ResourceLimitsTest, WaitsWakeAtTheirTickTime) {
    auto resource = Start({"CreateThread(function() Wait(100) print('woke', clock.now()) end)"});
    resource->Tick(99);
    EXPECT_TRUE(host.lines.empty());
    resource->Tick(100);
    EXPECT_THAT(host.Texts(), ElementsAre("woke 100.0"));
}

TEST_F(ResourceLimitsTest, SlowThreadsHoldMessagesToTheNextTickWhichTakesMessagesFirst) {
    auto resource = Start({"ui.on('m', function() print('message') end)"
                           " CreateThread(function() while true do Wait(0) print('thread') end end)"});
    host.onLog = [this](const std::string& text) {
        if (text == "thread") clockMs += 5;  // the thread's work takes longer than the 4 ms budget
    };
    resource->Enqueue({InboundKind::UiMessage, "res", "m", ""});
    resource->Tick(16);  // threads first
    EXPECT_THAT(host.Texts(), ElementsAre("thread"));
    resource->Tick(32);  // messages first
    EXPECT_THAT(host.Texts(), ElementsAre("thread", "message", "thread"));
}

// Unlike a call limit, a failed allocation can be caught by pcall. The doubled string is garbage
// afterwards, so 2 MiB fit again under the limit of 8 MiB.
TEST_F(ResourceLimitsTest, OutOfMemoryIsAnOrdinaryErrorAndFreeingMakesRoom) {
    limits.memoryBytes = 8 << 20;
    auto resource = Start({
        "local ok, err = pcall(function() local s = 'x' while true do s = s .. s end end) print(ok, err)"
        " print(resource.memory() <= 8 * 1024 * 1024)"
        " local big = string.rep('y', 2 * 1024 * 1024) print(#big)",
    });
    EXPECT_THAT(host.Texts(), ElementsAre("false not enough memory", "true", "2097152"));
}

TEST_F(ResourceLimitsTest, QueueHoldsAtMost512Messages) {
    auto resource = Start({"n = 0 ui.on('m', function() n = n + 1 end) ui.on('count', function() print(n) end)"});
    limits.tickBudgetMs = 1e9;
    for (int i = 0; i < 600; ++i) resource->Enqueue({InboundKind::UiMessage, "res", "m", ""});
    // Empties the queue first; otherwise there would be no room for the "count" message. Of the
    // 600 messages 88 are lost.
    resource->Tick(1);
    resource->Enqueue({InboundKind::UiMessage, "res", "count", ""});
    resource->Tick(2);
    EXPECT_THAT(host.Texts(), ElementsAre("512"));
}

// A C++ exception from the host is not a script error: the state is given up and the second script
// does not run.
TEST_F(ResourceLimitsTest, ANativeFailureStopsTheResource) {
    host.onSend = [] { throw std::runtime_error("adapter failed"); };
    auto resource = Start({"net.send('x')", "print('never')"});
    EXPECT_TRUE(resource->Stopped());
    EXPECT_THAT(host.Texts(), ElementsAre("the Lua state failed and the resource is stopped"));
}

}  // namespace
}  // namespace Vantorel::Scripting
