// The web interface on the runtime stand-in's Chromium backend: real pages from the built-in
// folder, with the scheme's policy, the guard, the vetoes, the page-side bridge, paints and input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/win/clock.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/host_test_fixture.h"
#include "plugin/webui/browser/interface_source.h"
#include "plugin/webui/browser/shared_frame.h"

namespace {

using Lines = std::vector<std::string>;

class ChromiumPageTest : public WebUITesting::WebUIHostTest {
protected:
    void SetUp() override {
        WebUIHostTest::SetUp();
        if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    }

    // The page set in P\ui, the runtime told to use Chromium, and the browser up with the page loaded.
    void Open(const std::string& html, const std::string& script) {
        Begin(html, script);
        // A browser's start and first page take seconds on a busy machine.
        ASSERT_TRUE(WaitForLog("[webui] page loaded, status 200", std::chrono::seconds(60))) << Joined();
    }

    // The same, without waiting for the first page.
    void Begin(const std::string& html, const std::string& script) {
        std::ofstream(pluginHost_ / "ui" / "index.html") << html;
        std::ofstream(pluginHost_ / "ui" / "app.js") << script;
        LayOutRuntime();
        std::ofstream(pluginHost_ / "cef" / "backend") << "chromium\n";
        window_ = CreateGameWindow();
        WebUI::Start();
    }

    std::string Joined() {
        std::string all;
        for (const std::string& line : Log()) all += line + "\n";
        for (const std::string& line : Control().Record()) all += "runtime: " + line + "\n";
        return all;
    }

    // Paints arrive on the runtime's own schedule: the test yields until one came (at most 30 s).
    static bool YieldUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }

    bool Logged(const std::string& prefix) {
        for (const std::string& line : Log()) {
            if (line.starts_with(prefix)) return true;
        }
        return false;
    }
};

const char* kPage =
    "<!doctype html><html><head><style>html,body{margin:0;background:transparent}"
    "#box{position:absolute;left:0;top:0;width:100px;height:100px;background:#ff0000}</style></head>"
    "<body><div id=box></div><input id=field style='position:absolute;left:300px;top:300px'>"
    "<script>window.vantorel.log('inline ran')</script><script src=app.js></script></body></html>";

// An outside fetch or image never leaves the page: the scheme's policy stops it before any request
// is made, so the request guard behind it is reached only by the fake backend's tests.
TEST_F(ChromiumPageTest, ThePolicyAndTheVetoesHoldInARealPage) {
    ASSERT_NO_FATAL_FAILURE(Open(kPage,
                                 "window.vantorel.log('app ran');\n"
                                 "fetch('https://example.com/track').catch(() => window.vantorel.log('fetch failed'));\n"
                                 "console.error('broken thing');\n"
                                 "const frame = document.createElement('iframe');\n"
                                 "document.body.appendChild(frame);\n"
                                 "frame.contentWindow.vtl_send(JSON.stringify(['demo:message', '{}']));\n"
                                 "document.addEventListener('click', () => window.open('https://example.com/ad'));\n"
                                 "window.vantorel.on('demo:leave', () => { location.href = 'https://example.com/away'; });\n"));
    ASSERT_TRUE(WaitForLog("[webui] js: fetch failed")) << Joined();
    ASSERT_TRUE(WaitForLog("[webui] bridge call from a foreign frame is dropped")) << Joined();
    EXPECT_TRUE(WaitForLog("[webui] js: app ran"));
    EXPECT_EQ(CountLog("[webui] js: inline ran"), 0) << Joined();
    EXPECT_TRUE(Logged("[webui] console: Executing inline script violates the following Content Security Policy"))
        << Joined();
    EXPECT_TRUE(Logged("[webui] console: Connecting to 'https://example.com/track' violates")) << Joined();
    EXPECT_TRUE(Logged("[webui] console: broken thing (vantorel://ui/app.js:3)")) << Joined();
    EXPECT_EQ(WebUI::PollCommand(), "");

    WebUI::Cef::SendMouseClick(50, 60, 0, MBT_LEFT, false, 1);  // a gesture, so the page may try a popup
    WebUI::Cef::SendMouseClick(50, 60, 0, MBT_LEFT, true, 1);
    EXPECT_TRUE(WaitForLog("[webui] popup blocked: https://example.com/ad", std::chrono::seconds(30))) << Joined();
    WebUI::Emit("demo:leave", "{}");
    EXPECT_TRUE(WaitForLog("[webui] navigation blocked: https://example.com/away", std::chrono::seconds(30)))
        << Joined();
}

TEST_F(ChromiumPageTest, EventsReachThePageAndItsMessagesReachTheQueue) {
    ASSERT_NO_FATAL_FAILURE(Open(kPage,
                                 "window.vantorel.on('demo:hello', (data) => {\n"
                                 "  window.vantorel.send('srv:pong', {got: data.n});\n"
                                 "  window.vantorel.log('sent');\n"
                                 "});\n"
                                 "window.vantorel.log('listening');\n"));
    ASSERT_TRUE(WaitForLog("[webui] js: listening")) << Joined();
    WebUI::Emit("demo:hello", "{\"n\":7}");
    ASSERT_TRUE(WaitForLog("[webui] js: sent")) << Joined();  // messages arrive in the order sent
    EXPECT_EQ(WebUI::PollCommand(), "srv:pong|{\"got\":7}");
}

TEST_F(ChromiumPageTest, ARedBoxArrivesPremultipliedOnATransparentPage) {
    ASSERT_NO_FATAL_FAILURE(Open(kPage,
                                 "const half = document.createElement('div');\n"
                                 "half.style.cssText = 'position:absolute;left:150px;top:0;width:100px;height:100px;"
                                 "background:rgba(255,0,0,0.5)';\n"
                                 "document.body.appendChild(half);\n"
                                 "window.vantorel.visible(true);\n"));
    WebUI::SharedFrame& frame = WebUI::GetSharedFrame();
    auto pixel = [&](int x, int y) {
        std::lock_guard lock(frame.mutex);
        size_t at = (static_cast<size_t>(y) * frame.width + x) * 4;
        if (at + 3 >= frame.pixels.size()) return std::tuple<int, int, int, int>(-1, -1, -1, -1);
        return std::tuple<int, int, int, int>(frame.pixels[at], frame.pixels[at + 1], frame.pixels[at + 2],
                                              frame.pixels[at + 3]);
    };
    // The script's box may come a paint after the page's own, and a first paint before the page's
    // is opaque white: wait for the page's clear corner and the box over it.
    ASSERT_TRUE(YieldUntil([&] {
        return std::get<3>(pixel(10, 10)) == 255 && std::get<3>(pixel(200, 200)) == 0 && std::get<3>(pixel(200, 50)) > 0;
    }));
    EXPECT_EQ(pixel(10, 10), std::tuple(0, 0, 255, 255));
    // Half red: each colour already multiplied by its alpha, once.
    auto [blue, green, red, alpha] = pixel(200, 50);
    EXPECT_NEAR(128, alpha, 1);
    EXPECT_EQ(std::tuple(0, 0), std::tuple(blue, green));
    EXPECT_NEAR(alpha, red, 1);
    EXPECT_EQ(std::get<3>(pixel(200, 200)), 0);
}

TEST_F(ChromiumPageTest, ClicksKeysAndImeReachTheDomHandlers) {
    ASSERT_NO_FATAL_FAILURE(Open(kPage,
                                 "document.addEventListener('click', (e) => window.vantorel.log('click ' + e.clientX + ',' + e.clientY));\n"
                                 "document.addEventListener('keydown', (e) => window.vantorel.log('key ' + e.key + ' ' + e.code));\n"
                                 "const field = document.getElementById('field');\n"
                                 "field.addEventListener('input', () => window.vantorel.log('value ' + field.value));\n"
                                 "window.vantorel.log('ready');\n"));
    ASSERT_TRUE(WaitForLog("[webui] js: ready")) << Joined();
    WebUI::Cef::SetFocus(true);
    WebUI::Cef::SendMouseClick(310, 310, 0, MBT_LEFT, false, 1);  // into the text field
    WebUI::Cef::SendMouseClick(310, 310, 0, MBT_LEFT, true, 1);
    EXPECT_TRUE(WaitForLog("[webui] js: click 310,310")) << Joined();
    // The native key code is the key message's lParam: A's scan code 0x1E in bits 16-23.
    WebUI::Cef::SendKey(KEYEVENT_RAWKEYDOWN, 'A', 0x001E0001, EVENTFLAG_SHIFT_DOWN);
    WebUI::Cef::SendKey(KEYEVENT_CHAR, 'A', 0x001E0001, EVENTFLAG_SHIFT_DOWN);
    WebUI::Cef::SendKey(KEYEVENT_KEYUP, 'A', static_cast<int32_t>(0xC01E0001u), EVENTFLAG_SHIFT_DOWN);
    EXPECT_TRUE(WaitForLog("[webui] js: key A KeyA")) << Joined();
    EXPECT_TRUE(WaitForLog("[webui] js: value A")) << Joined();
    WebUI::Cef::ImeCompose(u"\u3042", 1);
    WebUI::Cef::ImeCommit(u"\u65e5\u672c");
    EXPECT_TRUE(WaitForLog("[webui] js: value A\xe6\x97\xa5\xe6\x9c\xac")) << Joined();
    // The extended bit (24) tells the arrow from the keypad's 4 on the same scan code.
    struct Press {
        int32_t virtualKey;
        uint32_t nativeCode;
        const char* logged;
    };
    const Press presses[] = {{0x25, 0x014B0001, "key ArrowLeft ArrowLeft"},
                             {0x25, 0x004B0001, "key ArrowLeft Numpad4"},
                             {0x1B, 0x00010001, "key Escape Escape"}};
    for (const auto& [virtualKey, nativeCode, logged] : presses) {
        WebUI::Cef::SendKey(KEYEVENT_RAWKEYDOWN, virtualKey, static_cast<int32_t>(nativeCode), 0);
        WebUI::Cef::SendKey(KEYEVENT_KEYUP, virtualKey, static_cast<int32_t>(0xC0000000u | nativeCode), 0);
        EXPECT_TRUE(WaitForLog(std::string("[webui] js: ") + logged)) << Joined();
    }
}

// A switch back to the built-in interface hides the page and loads it again; the events sent
// meanwhile are held and reach the new page, in order, once it has loaded.
TEST_F(ChromiumPageTest, ASourceSwitchHidesReloadsAndFlushesTheHeldEventsAfterTheLoad) {
    ASSERT_NO_FATAL_FAILURE(Open(kPage, "window.vantorel.on('demo:held', (data) => window.vantorel.log('held ' + data.n));\n"));
    WebUI::SetVisible(true);
    Win::DriveSteadyClock();
    ActivateAFailedServerPackage();
    Win::AdvanceSteadyClock(3'000'000'000);
    WebUI::PackageTick();
    EXPECT_FALSE(WebUI::IsVisible());
    WebUI::Emit("demo:held", "{\"n\":1}");
    WebUI::Emit("demo:held", "{\"n\":2}");
    Win::ReleaseSteadyClock();
    ASSERT_TRUE(WaitForLog("[webui] js: held 2", std::chrono::seconds(60))) << Joined();
    // Each line's first place in the log: the held events came after the new page's load, in order.
    const std::vector<std::string> lines = Log();
    auto at = [&](const std::string& line, size_t from) {
        return static_cast<size_t>(std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), line) -
                                   lines.begin());
    };
    const size_t switched = at("[webui] interface source is now the built-in", 0);
    const size_t loaded = at("[webui] page loaded, status 200", switched);
    const size_t first = at("[webui] js: held 1", 0);
    const size_t second = at("[webui] js: held 2", 0);
    EXPECT_LT(switched, loaded) << Joined();
    EXPECT_LT(loaded, first) << Joined();
    EXPECT_LT(first, second) << Joined();
    EXPECT_LT(second, lines.size()) << Joined();
    EXPECT_EQ(CountLog("[webui] the interface did not report a finished reload in time"), 0) << Joined();
}

// The game may open a page and send it keys before its first load has ended, as it may in the
// runtime: the load still ends, the page takes the held event first and the keys after it.
TEST_F(ChromiumPageTest, FocusAndKeysBeforeTheFirstLoadLeaveItToFinish) {
    Begin(kPage,
          "window.vantorel.on('demo:open', () => window.vantorel.log('opened'));\n"
          "document.addEventListener('keydown', (e) => window.vantorel.log('key ' + e.key));\n");
    ASSERT_TRUE(TestSupport::Eventually(
        [&] {
            const Lines record = Control().Record();
            return WebUI::IsReady() &&
                   std::find(record.begin(), record.end(), "chromium: navigate vantorel://ui/index.html") != record.end();
        },
        std::chrono::seconds(60)))
        << Joined();
    EXPECT_EQ(CountLog("[webui] page loaded, status 200"), 0) << "the load ended before the calls: " << Joined();
    WebUI::Emit("demo:open", "{}");
    WebUI::SetFocus(true);
    WebUI::Cef::SendKey(KEYEVENT_RAWKEYDOWN, 0x1B, 1, 0);  // Escape
    WebUI::Cef::SendKey(KEYEVENT_KEYUP, 0x1B, 1, 0);
    WebUI::Cef::SendKey(KEYEVENT_RAWKEYDOWN, 'A', 30, 0);
    WebUI::Cef::SendKey(KEYEVENT_KEYUP, 'A', 30, 0);
    ASSERT_TRUE(WaitForLog("[webui] page loaded, status 200", std::chrono::seconds(60))) << Joined();
    ASSERT_TRUE(WaitForLog("[webui] js: key A")) << Joined();
    const Lines lines = Log();
    auto at = [&](const std::string& line) {
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    };
    EXPECT_LT(at("[webui] page loaded, status 200"), at("[webui] js: opened")) << Joined();
    EXPECT_LT(at("[webui] js: opened"), at("[webui] js: key Escape")) << Joined();
    EXPECT_LT(at("[webui] js: key Escape"), at("[webui] js: key A")) << Joined();
}

}  // namespace
