// The script host with resources: loading, replacing, unloading, the frame budget, the queue
// and the message entry points.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugin/packages/lua/recording_host.h"
#include "plugin/packages/lua/script_event.h"
#include "plugin/packages/lua/script_host.h"

namespace Vantorel::Scripting {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Testing::RecordingHost;

// Pasted as it stands into the Lua permissions table of each test manifest, so the quotes and
// commas are Lua syntax.
constexpr const char* kAllPermissions = "'log', 'timer', 'event', 'net', 'ui', 'command'";

// A package of resource.lua and one main.lua.
ScriptPackage Package(const std::string& name, uint32_t version, const std::string& main,
                      const std::string& manifestVersion = "1.0") {
    // The map key and the script list must agree on 'main.lua'. An empty `main` is a valid script
    // that does nothing.
    ScriptPackage package;
    package.name = name;
    package.version = version;
    package.files["resource.lua"] = "resource { name = '" + name + "', version = '" + manifestVersion +
                                    "', api = 1, scripts = { 'main.lua' }, permissions = { " + kAllPermissions +
                                    " } }";
    package.files["main.lua"] = main;
    return package;
}

// The limit of 1 MiB is far above what the host takes, so tests can also build payloads that are
// too long and see the host refuse them.
std::string Payload(const std::string& resource, const std::string& event, const std::string& json) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeScriptEvent(resource, event, json, 1 << 20, bytes));
    return {bytes.begin(), bytes.end()};
}

class ScriptHostLoadTest : public ::testing::Test {
protected:
    // Built at the first use because the host copies the limits: a test can change `limits` only
    // before its first call that gets here. The thread that makes this call becomes the game
    // thread. The clock reads clockMs, so time stands still unless a test moves it.
    ScriptHost& Scripts() {
        if (!scripts_) scripts_ = std::make_unique<ScriptHost>(host, limits, [this] { return clockMs; });
        return *scripts_;
    }

    void Load(ScriptPackage package) {
        std::string error;
        // A failed ASSERT leaves only this helper; the test itself goes on.
        ASSERT_TRUE(Scripts().Load(std::move(package), error)) << error;
    }

    std::string LoadError(ScriptPackage package) {
        std::string error;
        EXPECT_FALSE(Scripts().Load(std::move(package), error));
        return error;
    }

    // The tick time grows by 1 ms a frame, separately from clockMs, which the budgets are measured
    // with.
    void Tick() { Scripts().Tick(++tickMs); }

    // The texts a resource logged, as "resource: text".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const RecordingHost::Line& line : host.lines) lines.push_back(line.resource + ": " + line.text);
        return lines;
    }

    RecordingHost host;
    ResourceLimits limits;
    double clockMs = 0;
    double tickMs = 0;

private:
    // Declared last so that it is destroyed first: stopping resources may still use the recording
    // host and the clock.
    std::unique_ptr<ScriptHost> scripts_;
};

// No Tick is needed for the script's line: its top level runs inside Load, after the start line is
// logged.
TEST_F(ScriptHostLoadTest, StartsAResourceAndStopsItOnUnload) {
    Load(Package("demo", 7, "print('top level ran')", "2.1-rc"));
    EXPECT_TRUE(Scripts().IsLoaded("demo"));
    EXPECT_TRUE(Scripts().Unload("demo"));
    EXPECT_FALSE(Scripts().IsLoaded("demo"));
    EXPECT_FALSE(Scripts().Unload("demo"));
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 2.1-rc, package version 7", "demo: top level ran",
                                     "demo: stopped"));
}

struct LoadRefusal {
    const char* what;
    ScriptPackage package;
    std::string error;
};

// Gives googletest a readable name for the case in place of the bytes of the struct.
void PrintTo(const LoadRefusal& c, std::ostream* out) { *out << c.what; }

class ScriptHostLoadRefusal : public ScriptHostLoadTest, public ::testing::WithParamInterface<LoadRefusal> {};

// Besides the reason, this checks that a refused package is not marked as loaded and that nothing
// is logged for it; the reason reaches the caller only through `error`.
TEST_P(ScriptHostLoadRefusal, SaysWhy) {
    EXPECT_EQ(LoadError(GetParam().package), GetParam().error);
    EXPECT_FALSE(Scripts().IsLoaded(GetParam().package.name));
    EXPECT_TRUE(host.lines.empty());
}

// Takes the package by value and returns the changed copy, so each refusal case is a good package
// with one thing wrong.
ScriptPackage Without(ScriptPackage package, const std::string& path) {
    package.files.erase(path);
    return package;
}

ScriptPackage WithFile(ScriptPackage package, const std::string& path, const std::string& text) {
    package.files[path] = text;
    return package;
}

// The cases follow the order of the checks in Load. The first four fail on the name or the
// manifest; the last two have a good manifest and fail in Prepare, whose text is passed on without
// the "resource.lua: " prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptHostLoadRefusal,
    ::testing::Values(
        LoadRefusal{"bad name", Package("Demo", 1, ""), "the package name is not a resource name"},
        LoadRefusal{"no manifest", Without(Package("demo", 1, ""), "resource.lua"), "the package has no resource.lua"},
        LoadRefusal{"bad manifest", WithFile(Package("demo", 1, ""), "resource.lua", "resource {}"),
                    "resource.lua: name must be 1..32 characters of a-z 0-9 _ -"},
        LoadRefusal{"other name",
                    WithFile(Package("demo", 1, ""), "resource.lua",
                             "resource { name = 'other', api = 1, scripts = { 'main.lua' } }"),
                    "resource.lua names the resource 'other', the package is 'demo'"},
        LoadRefusal{"compile error", Package("demo", 1, "local = 1"),
                    "demo/main.lua:1: <name> expected near '='"},
        LoadRefusal{"missing script", Without(Package("demo", 1, ""), "main.lua"),
                    "script 'main.lua' is not in the package"}));

TEST_F(ScriptHostLoadTest, ANewVersionThatFailsLeavesTheOldOneRunningWithItsCommands) {
    Load(Package("demo", 1, "command.register('x', function(words, text) print('v1 x [' .. text .. ']') end)"));
    // The missing parenthesis makes version 2 fail to compile in Prepare, before the running
    // version would be stopped. That is why /x still reaches version 1 below.
    EXPECT_THAT(LoadError(Package("demo", 2, "print('v2'")), HasSubstr("demo/main.lua:1:"));
    EXPECT_TRUE(Scripts().IsLoaded("demo"));
    EXPECT_TRUE(Scripts().RunCommand("/x"));
    Tick();
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 1.0, package version 1", "demo: v1 x []"));
}

// Both versions register 'x' under the same resource name. The second start line comes before
// "v2", and "v1" never shows up, because the command is sent only after the replacement.
TEST_F(ScriptHostLoadTest, ANewVersionReplacesTheOldOneAndTakesOverItsCommand) {
    Load(Package("demo", 1, "command.register('x', function() print('v1') end)"));
    Load(Package("demo", 2, "command.register('x', function() print('v2') end)", "2.0"));
    EXPECT_EQ(Scripts().CommandOwner("x"), "demo");
    EXPECT_TRUE(Scripts().RunCommand("/x"));
    Tick();
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 1.0, package version 1",
                                     "demo: started, version 2.0, package version 2", "demo: v2"));
}

TEST_F(ScriptHostLoadTest, HoldsAtMostThirtyTwoResourcesButAlwaysTakesANewVersion) {
    // Fills the host with r0 to r31, so r32 is the 33rd name.
    for (int i = 0; i < 32; ++i) Load(Package("r" + std::to_string(i), 1, ""));
    EXPECT_EQ(LoadError(Package("r32", 1, "")), "too many resources");
    // r5 is already loaded and so is not measured against the limit. Its top-level print is the
    // last line logged.
    Load(Package("r5", 2, "print('replaced')"));
    EXPECT_EQ(host.lines.back().text, "replaced");
    // Unloading one resource frees the place that r32 was refused before.
    EXPECT_TRUE(Scripts().Unload("r0"));
    Load(Package("r32", 1, ""));
}

TEST_F(ScriptHostLoadTest, AnEventQueuedForTheOldVersionNeverReachesTheNewOne) {
    Load(Package("demo", 1, "net.on('ping', function(n) print('v1 ping', n) end)"));
    // Queued but not delivered, since no Tick runs before the new version is loaded; that load
    // throws the message away.
    EXPECT_TRUE(Scripts().OnServerEvent(Payload("demo", "ping", "[1]")));
    Load(Package("demo", 2, "net.on('ping', function(n) print('v2 ping', n) end)"));
    // Sent after the replacement, so it stays in the queue and is the only ping delivered. The
    // start line still says version 1.0 because only the package version was changed.
    EXPECT_TRUE(Scripts().OnServerEvent(Payload("demo", "ping", "[2]")));
    Tick();
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 1.0, package version 1",
                                     "demo: started, version 1.0, package version 2", "demo: v2 ping 2"));
}

TEST_F(ScriptHostLoadTest, AFrameStopsTickingResourcesOnceItsBudgetIsSpent) {
    // Each resource's tick logs once, and each log takes 5 ms of the host's clock.
    host.onLog = [this](const std::string& text) {
        if (text == "tick") clockMs += 5;
    };
    // Waiting before the first print keeps the loads silent, so each resource logs once per tick
    // and not at the start.
    const std::string busy = "CreateThread(function() while true do Wait(0) print('tick') end end)";
    for (const char* name : {"a", "b", "c"}) Load(Package(name, 1, busy));
    // Runs one frame and returns the names of the resources that logged in it, in order.
    auto tickedIn = [this] {
        host.lines.clear();
        Tick();
        std::vector<std::string> ticked;
        for (const RecordingHost::Line& line : host.lines) ticked.push_back(line.resource);
        return ticked;
    };
    // With a budget of 8 ms, a starts at 0 ms and b at 5 ms; at 10 ms the frame ends before c. So
    // c comes first next time, followed by a, and the third frame begins with b.
    EXPECT_THAT(tickedIn(), ElementsAre("a", "b"));
    EXPECT_THAT(tickedIn(), ElementsAre("c", "a"));
    EXPECT_THAT(tickedIn(), ElementsAre("b", "c"));
}

TEST_F(ScriptHostLoadTest, EveryResourceTicksWhenTimeAllows) {
    const std::string busy = "CreateThread(function() while true do Wait(0) print('tick') end end)";
    for (const char* name : {"a", "b", "c"}) Load(Package(name, 1, busy));
    host.lines.clear();
    Tick();
    Tick();
    std::vector<std::string> ticked;
    for (const RecordingHost::Line& line : host.lines) ticked.push_back(line.resource);
    // The clock stands still, so no frame runs out of time. The start still moves on by one after
    // a full round: a, b, c and then b, c, a.
    EXPECT_THAT(ticked, ElementsAre("a", "b", "c", "b", "c", "a"));
}

TEST_F(ScriptHostLoadTest, AResourceStoppedByItsViolationsIsUnloadedInTheSameTick) {
    // The first violation already stops the resource. The limits are set before Load because the
    // host copies them when it is built.
    limits.violationsBeforeStop = 1;
    limits.instructionsPerCall = 20000;
    // The Wait(0) moves the endless loop out of Load and into the first Tick. As the test clock
    // never advances, it is the instruction limit that ends the call and not the time limit.
    Load(Package("demo", 1, "CreateThread(function() Wait(0) while true do end end)"));
    Tick();
    // Tick sweeps stopped resources after ticking them, so one frame is enough, and "stopped" is
    // the last line.
    EXPECT_FALSE(Scripts().IsLoaded("demo"));
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 1.0, package version 1",
                                     HasSubstr("demo: a call is stopped: the instruction limit of one call is exceeded (1 of 1)"),
                                     "demo: the resource is stopped after repeated limit violations",
                                     "demo: stopped"));
}

TEST_F(ScriptHostLoadTest, RefusesLoadUnloadAndTickFromAnotherThread) {
    // This first use builds the host on the test's thread, which makes every call from `other` a
    // foreign one.
    Load(Package("demo", 1, ""));
    std::string error;
    // Both start as true, so the checks below pass only if the calls really returned false.
    bool loaded = true, unloaded = true;
    std::thread other([&] {
        loaded = Scripts().Load(Package("other", 1, ""), error);
        unloaded = Scripts().Unload("demo");
        Scripts().Tick(5);
    });
    other.join();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(unloaded);
    EXPECT_EQ(error, "not on the game thread");
    EXPECT_TRUE(Scripts().IsLoaded("demo"));
    // One start line and one refusal for each of the three calls. The refusals are the host's own
    // lines: level 2 with an empty resource name.
    ASSERT_EQ(host.lines.size(), 4u);
    EXPECT_EQ(host.lines[1].level, 2);
    EXPECT_EQ(host.lines[1].resource, "");
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 1.0, package version 1",
                                     ": Load is called outside the game thread and is ignored",
                                     ": Unload is called outside the game thread and is ignored",
                                     ": Tick is called outside the game thread and is ignored"));
}

TEST_F(ScriptHostLoadTest, TheGameThreadCanMove) {
    std::thread other([&] {
        Scripts().SetGameThread();
        Load(Package("demo", 1, ""));
    });
    other.join();
    // The test's thread is not the game thread here and is turned away, while IsLoaded takes only
    // the lock and answers on any thread.
    EXPECT_FALSE(Scripts().WarnWrongThread("Tick"));
    EXPECT_TRUE(Scripts().IsLoaded("demo"));
}

struct CommandCase {
    std::string line;
    bool taken;
    std::string delivered;  // what the handler printed, empty when nothing
};

// Shows the start of the line and its size, since some cases are over 500 bytes long.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.line.substr(0, 12) << " (" << c.line.size() << " bytes)"; }

class ScriptHostCommands : public ScriptHostLoadTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ScriptHostCommands, AreTakenOnlyWhenWellFormedAndRegistered) {
    Load(Package("demo", 1,
                 "command.register('x', function(words, text) print('x [' .. text .. '] ' .. #words) end)"));
    // Drops the start line, so that only what the handler prints is left to count.
    host.lines.clear();
    EXPECT_EQ(Scripts().RunCommand(GetParam().line), GetParam().taken);
    Tick();
    // An empty `delivered` means that no line may appear at all, which also catches a refused
    // command that is delivered anyway.
    if (GetParam().delivered.empty()) {
        EXPECT_TRUE(host.lines.empty());
        return;
    }
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0].text, GetParam().delivered);
}

// "/x " with 509 letters is exactly 512 bytes and is taken; one more letter is refused. In "/x  a"
// only the first space separates, so the text keeps the second one while the handler still gets
// one word.
INSTANTIATE_TEST_SUITE_P(Lines, ScriptHostCommands,
                         ::testing::Values(CommandCase{"/", false, ""}, CommandCase{"/x", true, "x [] 0"},
                                           CommandCase{"/x a  b", true, "x [a  b] 2"},
                                           CommandCase{"/x  a", true, "x [ a] 1"},
                                           CommandCase{"/x " + std::string(509, 'a'), true, "x [" + std::string(509, 'a') + "] 1"},
                                           CommandCase{"/x " + std::string(510, 'a'), false, ""},
                                           CommandCase{"/y", false, ""}, CommandCase{"/X", false, ""},
                                           CommandCase{"x", false, ""}, CommandCase{"/x \xff", false, ""},
                                           CommandCase{"/ x", false, ""}));

struct UiCase {
    std::string target;
    std::string argument;
    bool taken;
};

void PrintTo(const UiCase& c, std::ostream* out) { *out << c.target << " (" << c.argument.size() << " bytes)"; }

class ScriptHostUiMessages : public ScriptHostLoadTest, public ::testing::WithParamInterface<UiCase> {};

// Checks only whether the message is taken into the queue; no Tick follows, so the handler never
// runs.
TEST_P(ScriptHostUiMessages, NeedALoadedResourceAndAnEventName) {
    Load(Package("demo", 1, "ui.on('pick', function(v) print('pick', type(v)) end)"));
    EXPECT_EQ(Scripts().OnUiMessage(GetParam().target, GetParam().argument), GetParam().taken);
}

// The 32768 spaces are no JSON value and are taken all the same: at this point only the size and
// the characters of the argument are checked. "other:pick" is well formed and fails because no
// such resource is loaded.
INSTANTIATE_TEST_SUITE_P(Targets, ScriptHostUiMessages,
                         ::testing::Values(UiCase{"demo:pick", "1", true}, UiCase{"demo:pick", "", true},
                                           UiCase{"demo:a:b", "1", false}, UiCase{"demo", "1", false},
                                           UiCase{"", "1", false}, UiCase{"Demo:pick", "1", false},
                                           UiCase{"other:pick", "1", false}, UiCase{"demo:", "1", false},
                                           UiCase{"demo:pick", "\"\x01\"", false},
                                           UiCase{"demo:pick", std::string(32768, ' '), true},
                                           UiCase{"demo:pick", std::string(32769, ' '), false}));

TEST_F(ScriptHostLoadTest, DeliversAPageMessageAsOneValue) {
    // The `v and v.n` keeps the handler from indexing nil when the argument is empty.
    Load(Package("demo", 1, "ui.on('pick', function(v) print('pick', type(v), v and v.n) end)"));
    EXPECT_TRUE(Scripts().OnUiMessage("demo:pick", "{\"n\": 3}"));
    EXPECT_TRUE(Scripts().OnUiMessage("demo:pick", ""));
    Tick();
    EXPECT_THAT(Lines(), Contains("demo: pick table 3"));
    EXPECT_THAT(Lines(), Contains("demo: pick nil nil"));
}

struct EventCase {
    std::string payload;
    bool taken;
};

// Prints only the size, as payloads hold raw length bytes and can be over 16 KiB long.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.payload.size() << " bytes"; }

class ScriptHostServerEvents : public ScriptHostLoadTest, public ::testing::WithParamInterface<EventCase> {};

// The resource has no handler for the event; being taken only means that the payload decoded and
// its resource is loaded.
TEST_P(ScriptHostServerEvents, AreTakenUpToSixteenKibibytes) {
    Load(Package("demo", 1, ""));
    EXPECT_EQ(Scripts().OnServerEvent(GetParam().payload), GetParam().taken);
}

// "demo" and "ping" take 10 bytes with their lengths; the JSON fills the rest.
std::string EventOf(size_t bytes) { return Payload("demo", "ping", "[" + std::string(bytes - 12, ' ') + "]"); }

// The second case is a complete payload of the smallest size, refused because no resource "d" is
// loaded. The next two carry a zero length for the resource and for the event. A payload without
// any JSON text is taken.
INSTANTIATE_TEST_SUITE_P(Payloads, ScriptHostServerEvents,
                         ::testing::Values(EventCase{std::string("\x01" "d\x01", 3), false},
                                           EventCase{std::string("\x01" "d\x01p", 4), false},
                                           EventCase{std::string("\x00" "dem\x01p[]", 8), false},
                                           EventCase{std::string("\x04" "demo\x00[]", 8), false},
                                           EventCase{EventOf(16384), true}, EventCase{EventOf(16385), false},
                                           EventCase{Payload("other", "ping", "[]"), false},
                                           EventCase{Payload("demo", "ping", ""), true}));

TEST_F(ScriptHostLoadTest, TakesAtMostFiveHundredTwelveWaitingMessages) {
    Load(Package("demo", 1, ""));
    // No Tick runs in between, so all 512 stay in the host's queue and the next one finds it full.
    for (int i = 0; i < 512; ++i) ASSERT_TRUE(Scripts().Enqueue({InboundKind::ServerEvent, "demo", "e", "[]"})) << i;
    EXPECT_FALSE(Scripts().Enqueue({InboundKind::ServerEvent, "demo", "e", "[]"}));
    Tick();
    // One Tick empties the whole queue, which makes room again.
    EXPECT_TRUE(Scripts().Enqueue({InboundKind::ServerEvent, "demo", "e", "[]"}));
}

// Producers on three threads while the game thread ticks: every message taken is delivered once.
TEST_F(ScriptHostLoadTest, TakesMessagesFromOtherThreadsWhileTheGameThreadTicks) {
    // Loading before the producers start also builds the host, so the threads do not race to
    // create it. All three kinds of message raise the same counter n, which 'total' prints.
    Load(Package("demo", 1,
                 "local n = 0 "
                 "net.on('e', function() n = n + 1 end) "
                 "ui.on('u', function() n = n + 1 end) "
                 "command.register('hit', function() n = n + 1 end) "
                 "command.register('total', function() print('total ' .. n) end)"));
    std::atomic<int> taken{0};
    std::atomic<int> running{3};
    auto produce = [&](auto send) {
        // The 1200 sends can outrun the ticks and fill the queue, so only the accepted ones are
        // counted.
        for (int i = 0; i < 400; ++i) taken += send() ? 1 : 0;
        --running;
    };
    std::vector<std::thread> producers;
    producers.emplace_back(produce, [&] { return Scripts().Enqueue({InboundKind::ServerEvent, "demo", "e", "[1]"}); });
    producers.emplace_back(produce, [&] { return Scripts().OnUiMessage("demo:u", "{\"a\": [1, 2]}"); });
    producers.emplace_back(produce, [&] { return Scripts().RunCommand("/hit now"); });
    while (running > 0) Tick();
    for (std::thread& producer : producers) producer.join();
    // A producer may add messages after the loop's last Tick has emptied the queue; this one
    // delivers them once all threads have ended.
    Tick();
    host.lines.clear();
    // The queue was just emptied and nobody else sends, so this command is sure to find room.
    ASSERT_TRUE(Scripts().RunCommand("/total"));
    Tick();
    EXPECT_GT(taken, 0);
    // The script's count equals the accepted sends only if no message was lost or delivered twice.
    EXPECT_THAT(Lines(), ElementsAre("demo: total " + std::to_string(taken.load())));
}

}  // namespace
}  // namespace Vantorel::Scripting
