/*
 * Checks the prelude from the script's side: each test runs Lua text in a resource and compares
 * what it printed or logged. Failing calls are wrapped in pcall, which turns the error into
 * printable text behind "false", so those lines are matched by substring. Tests with timers or
 * waits then move the resource on with Tick, whose argument is the current time in milliseconds.
 */
#include "plugin/packages/lua/prelude.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/packages/lua/resource_fixture.h"

namespace Vantorel::Scripting {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Testing::kAllPermissions;
using Testing::ResourceFixture;

using PreludeTest = ResourceFixture;

TEST_F(PreludeTest, HardensTheGlobals) {
    const auto lines = Printed(
        "print(pcall(setmetatable, {}, {__gc = print}))"
        " print(getmetatable(setmetatable({}, {__index = {a = 1}})).__index.a)"
        " print(pcall(xpcall, print, 5))");
    EXPECT_THAT(lines[0], HasSubstr("metamethod __gc is not available"));
    EXPECT_EQ(lines[1], "1");
    EXPECT_THAT(lines[2], HasSubstr("the message handler must be a function"));
}

TEST_F(PreludeTest, PatternAndSubjectLimits) {
    // A plain find takes the 200-byte text that is refused as a pattern. For subjects the edge is
    // 256 * 1024 = 262144 bytes: that length passes and one byte more fails. The last call shows
    // that string methods still work on values.
    const auto lines = Printed(
        "local p = string.rep('a', 200)"
        " print((string.find(p, p, 1, true)))"
        " print(pcall(string.match, p, p))"
        " print(pcall(string.find, p, p))"
        " print(pcall(string.gsub, string.rep('x', 262145), 'x', 'y'))"
        " print(select('#', string.gsub(string.rep('x', 262144), 'x', 'y')))"
        " print(('abc'):find('b'))");
    EXPECT_EQ(lines[0], "1");
    EXPECT_THAT(lines[1], HasSubstr("the pattern is longer than 128 bytes"));
    EXPECT_THAT(lines[2], HasSubstr("the pattern is longer than 128 bytes"));
    EXPECT_THAT(lines[3], HasSubstr("the subject is longer than 256 KiB"));
    EXPECT_EQ(lines[4], "2");
    EXPECT_EQ(lines[5], "2 2");
}

TEST_F(PreludeTest, CoroutinesStillWorkAndWrapRaisesTheErrorUnchanged) {
    const auto lines = Printed(
        "local gen = coroutine.wrap(function() coroutine.yield(1) coroutine.yield(2) end)"
        " print(gen(), gen())"
        " local bad = coroutine.wrap(function() error({code = 7}) end)"
        " local ok, e = pcall(bad) print(ok, e.code)"
        " local co = coroutine.create(function(a) return a * 2 end) print(coroutine.resume(co, 21))");
    // The code field is readable, so the error table came through wrap as it was and not as a
    // string.
    EXPECT_THAT(lines, ElementsAre("1 2", "false 7", "true 42"));
}

TEST_F(PreludeTest, HandlersFireOnASnapshotEachInItsOwnThread) {
    const auto lines = Printed(
        "local first first = events.on('e', function(x) print('first', x) events.off(first) end)"
        " events.on('e', function(x) print('second', x) Wait(10) print('later') end)"
        " print(events.emit('e', 1)) print(events.emit('e', 2)) print(events.emit('none'))"
        " print(events.off(first), events.off(12345))");
    // The first emit runs both handlers although the first removes itself meanwhile, and returns
    // 2. The second emit reaches one handler. Removing the first again gives false, like an
    // unknown id.
    EXPECT_THAT(lines, ElementsAre("first 1", "second 1", "2", "second 2", "1", "0", "false false"));
    // The handler waiting for 10 ms goes on only now; emit did not wait for it.
    resource_->Tick(10);
    EXPECT_THAT(host.FirstLines(), testing::Contains("later"));
}

TEST_F(PreludeTest, HandlerRulesAndLimit) {
    // Three events handlers use up the limit, so the refused net.on shows that both kinds share
    // one count.
    limits.maxHandlers = 3;
    const auto lines = Printed(
        "print(pcall(events.on, 'bad name', print))"
        " print(pcall(events.on, 'x', 5))"
        " for i = 1, 3 do events.on('x', print) end"
        " print(pcall(net.on, 'y', print))"
        " print(pcall(events.emit, '.bad'))");
    EXPECT_THAT(lines[0], HasSubstr("the event name must be 1..48 characters of A-Z a-z 0-9 _ . -"));
    EXPECT_THAT(lines[1], HasSubstr("the handler must be a function"));
    EXPECT_THAT(lines[2], HasSubstr("too many handlers"));
    EXPECT_THAT(lines[3], HasSubstr("the event name must be"));
}

TEST_F(PreludeTest, ErrorsPointAtTheScriptsOwnLine) {
    const auto lines = Printed("\n\nprint(pcall(function() events.on('x', 5) end))");
    EXPECT_THAT(lines[0], HasSubstr("res/main1.lua:3: the handler must be a function"));
}

TEST_F(PreludeTest, TimersFireOnTheirTickAndCanBeCancelled) {
    const auto lines = Printed(
        "timer.after(0, print, 'zero')"
        " local c = timer.after(0, print, 'cancelled') print(timer.cancel(c), timer.cancel(c))"
        " timer.every(100, print, 'every')"
        " print(pcall(timer.after, 0/0, print))"
        " print(pcall(timer.after, 1, 'x'))");
    // A delay of 0 does not fire within the script: "zero" appears only after the first tick.
    // Cancelling twice gives true, then false.
    EXPECT_THAT(lines[0], "true false");
    EXPECT_THAT(lines[1], HasSubstr("the delay must be a number of milliseconds"));
    EXPECT_THAT(lines[2], HasSubstr("the callback must be a function"));
    host.lines.clear();
    resource_->Tick(1);
    resource_->Tick(100);
    resource_->Tick(200);
    EXPECT_THAT(host.FirstLines(), ElementsAre("zero", "every", "every"));
}

TEST_F(PreludeTest, ARepeatingTimerThatFailsStopsRepeating) {
    Printed("timer.every(10, function() print('run') error('broken') end)");
    resource_->Tick(10);
    resource_->Tick(20);
    resource_->Tick(30);
    // Three ticks are due but one run is logged, because the error ends the repetition.
    EXPECT_THAT(host.FirstLines(), ElementsAre("run", "res/main1.lua:1: broken"));
}

TEST_F(PreludeTest, WithoutTheTimerPermissionHandlersStillRun) {
    // Clears only the timer bit. Handlers run in threads of their own even so, while Wait is
    // refused even for 0 ms.
    const uint32_t noTimer = kAllPermissions & ~kPermissionTimer;
    const auto lines = Printed("events.on('e', function() print('handled') end) events.emit('e')"
                               " print(pcall(Wait, 0))", noTimer);
    EXPECT_EQ(lines[0], "handled");
    EXPECT_THAT(lines[1], HasSubstr("permission 'timer' is not requested in resource.lua"));
}

TEST_F(PreludeTest, XpcallSkipsItsHandlerOnceAViolationIsFlagged) {
    // A huge time limit makes sure that the instruction limit is what stops the endless loop.
    limits.callTimeMs = 1e9;
    limits.instructionsPerCall = 50'000;
    Printed("xpcall(function() while true do end end, function(e) print('handler ran') return e end)");
    // The single line also proves that the message handler printed nothing.
    EXPECT_THAT(host.FirstLines(),
                ElementsAre("a call is stopped: the instruction limit of one call is exceeded (1 of 10)"));
}

}  // namespace
}  // namespace Vantorel::Scripting
