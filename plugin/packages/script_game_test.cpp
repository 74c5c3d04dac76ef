// The script game adapter in one process: the package service with a fake package server, the
// adapter's script host, its log lines and its entry points.
#include "plugin/packages/script_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/win/clock.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/packages/lua/script_event.h"
#include "plugin/packages/package_service.h"
#include "plugin/packages/script_game_host.h"
#include "tests/packages/test_package.h"

namespace Vantorel::ScriptGame {
namespace {

using ::testing::ElementsAre;
using Packages::Bytes;
using Packages::PackageService;
namespace PackageTesting = Packages::Testing;

// A script package with one handler for each way in: a server event, a page message and a command.
// Each handler prints its own word and its argument, so a log line tells which route was taken and
// what arrived.
const PackageTesting::PackageContent kDemo{
    "demo", 1, Packages::PackageType::Script, 1,
    {{"resource.lua",
      "resource { name = 'demo', version = '1.0', api = 1, scripts = { 'main.lua' },"
      " permissions = { 'log', 'net', 'ui', 'command' } }"},
     {"main.lua",
      "net.on('ping', function(n) print('ping', n) end)\n"
      "ui.on('pick', function(v) print('pick', v) end)\n"
      "command.register('hello', function(words, text) print('hello [' .. text .. ']') end)\n"}}};

// Builds the payload that the server would send. The EXPECT reports a failed encoding here, so it
// is not mistaken for an event refused by the adapter.
std::vector<uint8_t> ScriptEvent(const std::string& resource, const std::string& event, const std::string& json) {
    std::vector<uint8_t> payload;
    EXPECT_TRUE(Scripting::EncodeScriptEvent(resource, event, json, Scripting::kScriptEventInLimit, payload));
    return payload;
}

// The adapter's state outlives each test, so the fixture has to leave it idle: every test starts
// and ends with an Ensure call, and the lines are collected per test.
class ScriptGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([this](Log::Level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
        // Has to come before Ensure, which does nothing on a thread that is not the game thread.
        RecordGameThread();
        Ensure();
        ClearLines();
    }

    void TearDown() override {
        // The order matters: stopping the service lets the next Ensure unload the resources, and
        // the sink goes last because it captures this fixture and may still get their stop lines.
        PackageService::Instance().Stop();
        Ensure();
        Log::SetSink({});
    }

    // One frame as the core's tick runs it: the adapter first, the package pump later.
    void Frame() {
        Ensure();
        // Stands in for the network: each message the service sends goes to the fake server, and
        // the answers are received within the same pump.
        PackageService::Instance().Pump([this](Bytes message) {
            for (const Bytes& answer : server_.Handle(message)) PackageService::Instance().Receive(answer);
        });
    }

    // A resource spends at most 4 ms of the real clock a frame, so work may take several frames.
    void FramesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the first frame, so nothing runs when it already holds.
        while (!done()) {
            // A failed ASSERT returns from this helper only; the calling test goes on to its next
            // line.
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the frames never got there";
            Frame();
            std::this_thread::yield();
        }
    }
    void FramesUntilLogged(const std::string& line) {
        FramesUntil([&] { return Logged(line); });
    }

    void Connect() {
        PackageService& service = PackageService::Instance();
        // The service is given the public half of the test key, the same key the tests build their
        // packages with.
        service.Configure(cache_.Path(), {}, {PackageTesting::TestKey().Public()});
        service.Start("127.0.0.1:7777");
    }

    // Returns a copy, so callers can search and compare it without holding the lock.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Logged(const std::string& line) {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void ClearLines() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

    PackageTesting::FakePackageServer server_;
    PackageTesting::TempFolder cache_{PackageTesting::TempFolder::Kind::InMemory};

private:
    // Guards lines_, since the sink runs on whichever thread writes a log line.
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(ScriptGameTest, ResourcesRunWhileThePackageServiceIsActiveAndStopWithIt) {
    server_.Serve(PackageTesting::BuildPackage(kDemo, PackageTesting::TestKey()));
    Connect();
    FramesUntilLogged("[lua:demo] started, version 1.0, package version 1");
    ClearLines();
    // True means only that the message was taken. The handlers run in later frames, so the lines
    // are waited for below.
    EXPECT_TRUE(DeliverUiMessage("lua:demo:pick", "7"));
    EXPECT_TRUE(RunCommand("/hello there"));
    EXPECT_FALSE(RunCommand("/nobody"));
    // The JSON array holds the arguments: [5] calls the handler with n = 5.
    OnServerScriptEvent(ScriptEvent("demo", "ping", "[5]"));
    FramesUntil([&] { return Lines().size() >= 3; });
    // The lines come in the order of the calls, although the three took different routes.
    EXPECT_THAT(Lines(), ElementsAre("[lua:demo] pick 7", "[lua:demo] hello [there]", "[lua:demo] ping 5"));

    PackageService::Instance().Stop();
    ClearLines();
    // One frame is enough: Ensure finds the service inactive while its flag is still set, and
    // unloads.
    Frame();
    EXPECT_THAT(Lines(), ElementsAre("[lua:demo] stopped"));
    EXPECT_FALSE(RunCommand("/hello there"));
    EXPECT_FALSE(DeliverUiMessage("lua:demo:pick", "7"));
}

TEST_F(ScriptGameTest, TheGameStopUnloadsEveryResourceButOnlyFromTheGameThread) {
    server_.Serve(PackageTesting::BuildPackage(kDemo, PackageTesting::TestKey()));
    Connect();
    FramesUntilLogged("[lua:demo] started, version 1.0, package version 1");
    ClearLines();

    // Reset returns at its thread check, so no stop line appears and the command still works.
    std::thread other([] { Reset(); });
    other.join();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(RunCommand("/hello there")) << "a reset off the game thread stops nothing";
    FramesUntilLogged("[lua:demo] hello [there]");
    ClearLines();

    Reset();
    EXPECT_THAT(Lines(), ElementsAre("[lua:demo] stopped"));
    EXPECT_FALSE(RunCommand("/hello there"));
    EXPECT_FALSE(DeliverUiMessage("lua:demo:pick", "7"));
    // The service is still active, so this frame ticks the scripts again, but there is nothing to
    // run until a package event loads something.
    Frame();
    EXPECT_THAT(Lines(), ElementsAre("[lua:demo] stopped")) << "nothing starts again without a package event";
}

TEST_F(ScriptGameTest, APageMessageNeedsTheLuaPrefixAndMore) {
    server_.Serve(PackageTesting::BuildPackage(kDemo, PackageTesting::TestKey()));
    Connect();
    FramesUntilLogged("[lua:demo] started, version 1.0, package version 1");
    // The first four fail the prefix check, which is case-sensitive and wants something after the
    // colon. The last two pass it and are refused by the script host: one names no event, the
    // other a resource that is not there.
    for (const std::string target : {"lua:", "lua", "demo:pick", "LUA:demo:pick", "lua:demo", "lua:other:pick"}) {
        EXPECT_FALSE(DeliverUiMessage(target, "1")) << target;
    }
    EXPECT_TRUE(DeliverUiMessage("lua:demo:pick", "1"));
}

TEST_F(ScriptGameTest, RefusedServerEventsAreLoggedFiveAtOnceThenOnceASecond) {
    const std::string warning = "[lua] a script event from the server is dropped: bad packet or unknown resource";
    // With the clock driven by hand the bucket refills only when the test says so, however slowly
    // the test runs.
    Win::DriveSteadyClock();
    Win::AdvanceSteadyClock(60'000'000'000);  // whatever an earlier test took, the bucket is full again
    // No package is served in this test, so the resource does not exist and each event is refused.
    auto refuse = [](int count) {
        for (int i = 0; i < count; ++i) OnServerScriptEvent(ScriptEvent("nobody", "ping", "[]"));
    };
    refuse(100);
    EXPECT_EQ(Lines(), std::vector<std::string>(5, warning));
    for (int second = 1; second <= 3; ++second) {
        Win::AdvanceSteadyClock(500'000'000);
        refuse(10);
        // Half a second earns half a token, not enough for a line: in the first round the count
        // stays at 4 + 1 = 5.
        EXPECT_EQ(Lines().size(), 4u + second) << "half a second in";
        Win::AdvanceSteadyClock(500'000'000);
        refuse(10);
        // The second half completes the token, and one of the ten refusals is logged: 5 + 1 = 6
        // after the first round, 8 after the third.
        EXPECT_EQ(Lines().size(), 5u + second);
    }
    // These bytes are refused as well, but the last token has just been spent, so the count stays
    // at 8.
    OnServerScriptEvent(std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(Lines().size(), 8u);
    // Gives the clock back, so that later tests run on real time again.
    Win::ReleaseSteadyClock();
}

struct ToastCase {
    std::string text;
    double seconds;
    std::string json;
};

// GoogleTest finds this function by its name and argument types and prints the expected JSON for a
// case instead of the raw bytes of the struct.
void PrintTo(const ToastCase& c, std::ostream* out) { *out << c.json; }

class ToastTest : public ::testing::TestWithParam<ToastCase> {};

TEST_P(ToastTest, IsOneJsonObjectWithTheTextAndTwoDecimals) {
    EXPECT_EQ(ToastJson(GetParam().text, GetParam().seconds), GetParam().json);
}

// The cases cover quote, backslash and newline, which are escaped, and a slash and two-byte UTF-8,
// which are not. For the seconds, 1 is padded to 1.00 and 3.14159 is cut to 3.14.
INSTANTIATE_TEST_SUITE_P(Toasts, ToastTest,
                         ::testing::Values(ToastCase{"hi", 2.5, R"({"text":"hi","time":2.50})"},
                                           ToastCase{"a\"b\\c\n", 1, R"({"text":"a\"b\\c\n","time":1.00})"},
                                           ToastCase{"</script>", 15, R"({"text":"</script>","time":15.00})"},
                                           ToastCase{"\xd0\x9f", 3.14159, "{\"text\":\"\xd0\x9f\",\"time\":3.14}"}));

}  // namespace
}  // namespace Vantorel::ScriptGame
