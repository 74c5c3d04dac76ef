/*
 * Runs short Lua scripts in a fixture resource and checks them from two sides: the lines they
 * print, and what reached the host double as log lines, sent payloads, page events and toasts.
 * Rate limits are tested by spending a whole burst inside one script, and time moves only where a
 * test calls Tick. A test that calls Printed twice clears host.lines in between, so that the
 * second check sees only its own output.
 */
#include "plugin/packages/lua/core_functions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/packages/lua/resource_fixture.h"
#include "plugin/packages/lua/script_event.h"

namespace Vantorel::Scripting {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Testing::kAllPermissions;
using Testing::ResourceFixture;

using CoreFunctionsTest = ResourceFixture;

struct PermissionCase {
    const char* word;
    const char* call;
};

class CorePermissionTest : public CoreFunctionsTest, public testing::WithParamInterface<PermissionCase> {};

TEST_P(CorePermissionTest, AGatedFunctionNeedsItsPermission) {
    // Everything but the one permission is granted, so no other missing permission can cause the
    // error. The word must be a known one, since the result is dereferenced unchecked.
    const uint32_t granted = kAllPermissions & ~*PermissionFromName(GetParam().word);
    // pcall returns false and the message; select(2, ...) drops the false, so the one printed line
    // is the message.
    const auto lines = Printed(std::string("print(select(2, pcall(function() ") + GetParam().call + " end)))", granted);
    // Without "log", print itself fails and the runtime reports the error.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(std::string("permission '") + GetParam().word + "' is not requested in resource.lua"));
}

// Each row is a script call that must fail without the word beside it. A function that becomes
// gated needs a row here.
INSTANTIATE_TEST_SUITE_P(Table, CorePermissionTest, testing::Values(
    PermissionCase{"log", "log.info('x')"},
    PermissionCase{"timer", "Wait(1)"},
    PermissionCase{"timer", "thread.create(print)"},
    PermissionCase{"timer", "timer.after(1, print)"},
    PermissionCase{"timer", "timer.every(1, print)"},
    PermissionCase{"event", "events.on('x', print)"},
    PermissionCase{"event", "events.emit('x')"},
    PermissionCase{"net", "net.send('x')"},
    PermissionCase{"net", "net.on('x', print)"},
    PermissionCase{"ui", "ui.send('x')"},
    PermissionCase{"ui", "ui.on('x', print)"},
    PermissionCase{"player", "player.position()"},
    PermissionCase{"player", "player.entity()"},
    PermissionCase{"entity", "entity.exists(1)"},
    PermissionCase{"entity", "entity.position(1)"},
    PermissionCase{"hud", "hud.notify('')"},
    PermissionCase{"command", "command.register('x', print)"},
    PermissionCase{"command", "command.unregister('x')"}));

TEST_F(CoreFunctionsTest, PermissionWordsAreChecked) {
    // 'timers' is not a permission word and 1 is not a string; both must answer false instead of
    // raising an error.
    EXPECT_THAT(Printed("print(resource.has('log'), resource.has('hud'), resource.has('timers'), resource.has(1))",
                        kPermissionLog),
                ElementsAre("true false false false"));
    host.lines.clear();
    EXPECT_THAT(Printed("print(pcall(thread.create, 1))"),
                ElementsAre("false the thread body must be a function"));
}

TEST_F(CoreFunctionsTest, LogCutsAndCleansItsLines) {
    std::string twoByte;
    // The doubled backslashes leave the escapes for Lua to decode, so the script's string has 1000
    // characters of two bytes each.
    for (int i = 0; i < 1000; ++i) twoByte += "\\xC3\\xA9";
    auto lines = Printed("print('" + twoByte + "') print('x" + twoByte + "') print('a\\tb \\xC3\\xA9') print('a\\1b \\xC3\\xA9')");
    ASSERT_EQ(host.lines.size(), 4u);
    // 512 two-byte characters fill the 1024 bytes exactly. With the leading x, 1 + 511 * 2 = 1023,
    // and the next character would end at byte 1025, so it is left out whole.
    EXPECT_EQ(host.lines[0].text.size(), 1024u);
    EXPECT_EQ(host.lines[1].text.size(), 1023u);
    EXPECT_EQ(host.lines[2].text, "a b \xC3\xA9");
    // A tab keeps the text clean and the é survives. Byte 1 does not: the control byte becomes a
    // space and the two bytes of é become one question mark each.
    EXPECT_EQ(host.lines[3].text, "a b ??");
}

TEST_F(CoreFunctionsTest, LogLinesPastTheBucketAreDroppedAndSummarised) {
    // 105 prints against a burst of 100 leave 5 dropped. The 1 + 45 sends against a burst of 40
    // leave 6, the two counts in the report below.
    auto lines = Printed("for i = 1, 105 do print(i) end net.send('a') for i = 1, 45 do net.send('b') end");
    EXPECT_EQ(host.lines.size(), 100u);
    resource_->Tick(1);  // the log bucket has no whole token yet: the counts wait
    EXPECT_EQ(host.lines.size(), 100u);
    resource_->Tick(100);
    EXPECT_EQ(host.lines.back().text, "rate limit: 5 log lines and 6 events to the server are dropped");
}

TEST_F(CoreFunctionsTest, NetSendBuildsTheScriptEventPayload) {
    // The nil in the middle must arrive as null and must not end the list, since the true after it
    // still has to be sent.
    Printed("print(net.send('buy', 1, 'two', {3}, nil, true))");
    ASSERT_EQ(host.sent.size(), 1u);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(EncodeScriptEvent("res", "buy", "[1,\"two\",[3],null,true]", kScriptEventOutLimit, expected));
    EXPECT_EQ(host.sent[0], expected);
    EXPECT_THAT(host.FirstLines(), ElementsAre("true"));
}

TEST_F(CoreFunctionsTest, NetSendChecksBeforeItsRateLimit) {
    // The first loop uses up the burst of 40, so a valid call then returns false. The three faulty
    // calls still raise their errors, which shows that the arguments are checked before a token is
    // asked for. A swapped order would print false for them without a message.
    const auto lines = Printed(
        "for i = 1, 40 do net.send('x') end"
        " print(net.send('x'))"
        " print(pcall(net.send, 'x', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17))"
        " print(pcall(net.send, 'bad name'))"
        " print(pcall(net.send, 'x', string.rep('a', 9000)))");
    EXPECT_THAT(lines, ElementsAre("false", "false an event takes up to 16 arguments",
                                   "false bad argument #1 to '?' (the event name must be 1..48 characters of A-Z a-z 0-9 _ . -)",
                                   "false the value is too large to encode (limit 8192 bytes)"));
    EXPECT_EQ(host.sent.size(), 40u);
}

TEST_F(CoreFunctionsTest, NetSendTakesSixteenValues) {
    // The limit is inclusive: 16 values pass here, while 17 fail in the test above.
    Printed("print(net.send('x', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16))");
    EXPECT_THAT(host.FirstLines(), ElementsAre("true"));
}

TEST_F(CoreFunctionsTest, UiSendNamesTheResourceAndItsLimitIsNotCounted) {
    // Two sends and 119 in the loop make 121 against a burst of 120, so the loop's last send is
    // already refused and the printed one is too.
    Printed("ui.send('open', {a = 1}) ui.send('close') for i = 1, 119 do ui.send('x', i) end print(ui.send('x'))");
    ASSERT_EQ(host.ui.size(), 120u);
    EXPECT_EQ(host.ui[0].event, "lua:res:open");
    EXPECT_EQ(host.ui[0].json, "{\"a\":1}");
    EXPECT_EQ(host.ui[1].json, "null");
    EXPECT_THAT(host.FirstLines(), ElementsAre("false"));
    resource_->Tick(1);
    // The single line is the script's own print; a counted refusal would have added a report after
    // the tick.
    EXPECT_EQ(host.lines.size(), 1u);  // no drop report
}

TEST_F(CoreFunctionsTest, NotifyClampsItsTimeAndChecksItsText) {
    // Toasts a to d take four tokens. The two faulty texts raise before the bucket is asked and
    // take none, so e and f still fit and g is the seventh request. 0/0 is NaN in Lua and is
    // treated as one second.
    const auto lines = Printed(
        "hud.notify('a', 0.5) hud.notify('b', 60) hud.notify('c') hud.notify('d', 0/0)"
        " print(pcall(hud.notify, string.rep('x', 257)))"
        " print(pcall(hud.notify, ''))"
        " print(hud.notify('e'), hud.notify('f'), hud.notify('g'))");
    ASSERT_EQ(host.toasts.size(), 6u);
    EXPECT_EQ(host.toasts[0].seconds, 1);
    EXPECT_EQ(host.toasts[1].seconds, 15);
    EXPECT_EQ(host.toasts[2].seconds, 4);
    EXPECT_EQ(host.toasts[3].seconds, 1);
    EXPECT_THAT(lines[0], HasSubstr("the text must be 1..256 bytes of UTF-8"));
    EXPECT_THAT(lines[1], HasSubstr("the text must be 1..256 bytes of UTF-8"));
    EXPECT_EQ(lines[2], "true true false");  // burst of 6
}

TEST_F(CoreFunctionsTest, PlayerState) {
    // With no player, position gives four nils but state gives a single nil, so a script can test
    // state with a plain if.
    EXPECT_THAT(Printed("print(player.position()) print(player.state())"), ElementsAre("nil nil nil nil", "nil"));
    host.lines.clear();
    host.hasPlayer = true;
    // The values are x, y, z, yaw, speed, moving and inVehicle, in that order.
    host.player = {1, 2, 3, 90, 4.5, 1, 0};
    EXPECT_THAT(Printed("print(player.position()) local s = player.state() print(s.speed, s.moving, s.inVehicle)"),
                ElementsAre("1.0 2.0 3.0 90.0", "4.5 true false"));
}

TEST_F(CoreFunctionsTest, EntityHandlesAreIntegersFromTheUpperRange) {
    // This is 30064771075, with 7 in the upper half and 3 in the lower.
    const uint64_t handle = (uint64_t{7} << 32) | 3;
    host.entities.local = handle;
    host.entities.places[handle] = {1, 2, 3, 45};
    // h + 0.0 is equal to h in value but is a float, and tostring(h) is a string; only the integer
    // itself counts as a handle. h + 1 is in the handle range but has no place, while 3 is below
    // the range. Both give nil.
    const auto lines = Printed(
        "local h = player.entity() print(h == " + std::to_string(handle) + ")"
        " print(entity.exists(h), entity.exists(h + 0.0), entity.exists(tostring(h)), entity.exists(3))"
        " print(entity.position(h)) print(entity.position(h + 1)) print(entity.position(3))");
    EXPECT_THAT(lines, ElementsAre("true", "true false false false", "1.0 2.0 3.0 45.0", "nil", "nil"));
    host.lines.clear();
    // A local entity below the handle range is reported as nil and not passed on as a number.
    host.entities.local = 5;
    EXPECT_THAT(Printed("print(player.entity())"), ElementsAre("nil"));
}

TEST_F(CoreFunctionsTest, CommandsBelongToOneResource) {
    // Another owner holds the name before the script runs, so the refusal does not depend on a
    // second resource.
    Scripts().AddCommand("taken", "other");
    const auto lines = Printed(
        "print(command.register('give', print))"
        " print(pcall(command.register, 'give', print))"
        " print(pcall(command.register, 'taken', print))"
        " print(pcall(command.register, 'Bad', print))"
        " print(command.unregister('give'), command.unregister('give'))");
    // Each printed line is one outcome: added, repeated by the same resource, owned by another,
    // malformed, then removed once and not found the second time.
    EXPECT_EQ(lines[0], "true");
    EXPECT_THAT(lines[1], HasSubstr("the command is already registered by this resource"));
    EXPECT_THAT(lines[2], HasSubstr("command 'taken' belongs to another resource"));
    EXPECT_THAT(lines[3], HasSubstr("the command name must be 1..24 characters of a-z 0-9 _ and start with a letter"));
    EXPECT_EQ(lines[4], "true false");
    EXPECT_EQ(Scripts().CommandOwner("give"), "");
}

TEST_F(CoreFunctionsTest, CommandLimitPerResource) {
    // Set before the script runs; a and b fill the quota and c is one too many.
    limits.maxCommands = 2;
    const auto lines = Printed(
        "command.register('a', print) command.register('b', print) print(pcall(command.register, 'c', print))");
    EXPECT_THAT(lines[0], HasSubstr("too many commands (limit 2)"));
}

TEST_F(CoreFunctionsTest, ModulesComeFromThePackage) {
    // lib/util.lua returns its first argument, which shows the name a module is given. big.lua is
    // one byte over 1 MiB, and bin.lua starts with the mark of a precompiled chunk.
    std::map<std::string, std::string> files{
        {"util.lua", "return 'util'"}, {"lib/util.lua", "return 'lib.util ' .. ..."}, {"x.lua", "return 'x'"},
        {"resource.lua", "resource {}"}, {"self.lua", "return require('self')"},
        {"broken.lua", "return +"}, {"big.lua", std::string(1024 * 1024 + 1, ' ')},
        {"bin.lua", std::string("\x1bLua", 4)},
    };
    const auto lines = Printed(
        "print(require('util'), require('lib.util'), require('x.lua'))"
        " print(require('util') == require('util'))"
        " print(pcall(require, 'resource'))"
        " print(pcall(require, 'self'))"
        " print(pcall(require, 'broken'))"
        " print(pcall(require, 'big'))"
        " print(pcall(require, 'bin'))"
        " print(pcall(require, '../x'))"
        " print(pcall(require, 5))",
        kAllPermissions, files);
    // 'lib.util' becomes lib/util.lua, while 'x.lua' already has the ending and is looked up as
    // written.
    EXPECT_EQ(lines[0], "util lib.util lib.util x");
    EXPECT_EQ(lines[1], "true");
    // The file is in the package, yet require must refuse the manifest.
    EXPECT_THAT(lines[2], HasSubstr("module 'resource' is not in the package"));
    EXPECT_THAT(lines[3], HasSubstr("module 'self' requires itself"));
    EXPECT_THAT(lines[4], HasSubstr("res/broken.lua:1:"));
    EXPECT_THAT(lines[5], HasSubstr("module 'big' is too large or is a binary chunk"));
    EXPECT_THAT(lines[6], HasSubstr("module 'bin' is too large or is a binary chunk"));
    // The dots turn into slashes, so the lookup is for ///x.lua, which no package file matches.
    EXPECT_THAT(lines[7], HasSubstr("module '../x' is not in the package"));
    EXPECT_THAT(lines[8], HasSubstr("the module name must be a string"));
}

TEST_F(CoreFunctionsTest, ReadGivesAnyPackageFile) {
    // Reading has no exception for the manifest, unlike require, and a missing file gives nil
    // without an error.
    EXPECT_THAT(Printed("print(resource.read('resource.lua'), resource.read('none'))", kAllPermissions,
                        {{"resource.lua", "resource {}"}}),
                ElementsAre("resource {} nil"));
}

TEST_F(CoreFunctionsTest, LoadTakesOnlyText) {
    // The sixth load passes nil as its fourth argument. That differs from leaving it out: the
    // chunk runs without an environment, and looking up print fails.
    const auto lines = Printed(
        "print(load('return 1 + 1')())"
        " print(load(string.char(27) .. 'Lua', 'x', 'b'))"
        " print(load('return +'))"
        " print(pcall(load, 5))"
        " print(load('return x', 'chunk', 't', {x = 'env'})())"
        " print(pcall(load('return print', 'c', 't', nil)))"
        " print(load(string.rep(' ', 1024 * 1024 + 1)))");
    EXPECT_EQ(lines[0], "2");
    EXPECT_EQ(lines[1], "nil binary chunks are not allowed, only text");
    EXPECT_THAT(lines[2], HasSubstr("nil (load):1:"));
    EXPECT_THAT(lines[3], HasSubstr("only a string of Lua source can be loaded"));
    EXPECT_EQ(lines[4], "env");
    EXPECT_THAT(lines[5], HasSubstr("false"));  // a nil environment leaves no globals
    EXPECT_EQ(lines[6], "nil the chunk is larger than 1 MiB");
}

TEST_F(CoreFunctionsTest, JsonDecodeSizeLimit) {
    const auto lines = Printed(
        "local exact = '\"' .. string.rep('a', 1024 * 1024 - 2) .. '\"'"
        " print(#json.decode(exact)) print(json.decode(exact .. ' '))"
        " print(json.decode('[1,'))");
    EXPECT_THAT(lines, ElementsAre("1048574", "nil the text is larger than 1 MiB",
                                   "nil unexpected end of text at byte 3"));
}

TEST_F(CoreFunctionsTest, WaitOnlyInAResourceThread) {
    // resume returns false and the message, so the refusal shows up as printed text and does not
    // stop the script.
    const auto lines = Printed("print(coroutine.resume(coroutine.create(function() Wait(1) end)))");
    EXPECT_THAT(lines[0], HasSubstr("Wait can only be called from a resource thread, not from a coroutine made by the script"));
}

TEST_F(CoreFunctionsTest, NowCountsFromTheStartInTickTime) {
    // Wait(0) resumes at the next tick, so the endless loop prints once per Tick call, with the
    // time given to that tick.
    auto lines = Printed("CreateThread(function() while true do Wait(0) print(clock.now()) end end)");
    resource_->Tick(250);
    resource_->Tick(500);
    EXPECT_THAT(host.FirstLines(), ElementsAre("250.0", "500.0"));
}

TEST_F(CoreFunctionsTest, CoreStaysLocalToThePrelude) {
    // The prelude has core but scripts must not: as a global the name has to be nil.
    EXPECT_THAT(Printed("print(core, resource.name, resource.version, resource.api)"), ElementsAre("nil res 1.0 1"));
}

}  // namespace
}  // namespace Vantorel::Scripting
