/*
 * Drives the bridge from both ends: messages are sent as the page would send them, and emits are
 * made as the game would make them. The fake browser records the host calls, the overlay records
 * the focus posts and the fixture keeps the log, so the tests compare exact sequences and not just
 * final states. StartBrowser(false) leaves the first page unloaded; such a test reports the load
 * end itself, which releases the held events. Tests of the watchdog take over the steady clock and
 * release it again.
 */
#include "plugin/webui/browser/bridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/win/clock.h"

#include "plugin/webui/browser/host_test_fixture.h"
#include "plugin/webui/browser/interface_source.h"

namespace {

using BrowserRuntime::FakeFrame;
using Lines = std::vector<std::string>;

class BridgeTest : public WebUITesting::WebUIHostTest {
protected:
    // Packs name and payload as arguments 0 and 1 of a "vtl_send" message. The ASSERT ends only
    // this helper, not the calling test.
    void Send(const std::string& name, const std::string& payload) {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("vtl_send");
        message->GetArgumentList()->SetString(0, name);
        message->GetArgumentList()->SetString(1, payload);
        ASSERT_TRUE(Control().ProcessMessage(FakeFrame{}, message));
    }
    // Nothing is escaped here: a payload with quotes or control characters has to be passed in the
    // form it has inside the script.
    static std::string EmitScript(const std::string& name, const std::string& payload) {
        return "ExecuteJavaScript vantorel://bridge:0 window.vantorel&&window.vantorel._emit(\"" + name + "\",\"" +
               payload + "\")";
    }
};

TEST_F(BridgeTest, FocusAndVisibilityChangesReachTheBrowserAndTheWindowOnce) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    Send("__focus", "true");  // a hidden page is shown, then focused
    Send("__focus", "true");  // nothing changes
    EXPECT_TRUE(WebUI::IsVisible());
    EXPECT_TRUE(WebUI::IsFocused());
    // The order matters: the page is shown and repainted before it gets the focus. The second
    // "true" adds no calls.
    EXPECT_EQ(Control().HostCalls(), (Lines{"WasHidden 0", "Invalidate 0", "SetFocus 1"}));
    EXPECT_EQ(overlay_.Calls(), Lines{"PostFocus 1"});

    Control().ClearHostCalls();
    overlay_.Clear();
    Send("__visible", "false");  // hiding takes the focus too
    EXPECT_FALSE(WebUI::IsVisible());
    EXPECT_FALSE(WebUI::IsFocused());
    EXPECT_EQ(Control().HostCalls(), (Lines{"WasHidden 1", "SetFocus 0"}));
    EXPECT_EQ(overlay_.Calls(), Lines{"PostFocus 0"});

    Control().ClearHostCalls();
    overlay_.Clear();
    Send("__visible", "true");
    // Neither true nor false, so the message is refused and the focus stays as it was.
    Send("__focus", "maybe");
    EXPECT_EQ(Control().HostCalls(), (Lines{"WasHidden 0", "Invalidate 0"}));
    EXPECT_TRUE(overlay_.Calls().empty());
    EXPECT_EQ(Log(), Lines{"[webui] bridge call __focus is dropped: the flag is not true or false"});
}

TEST_F(BridgeTest, TwoThreadsFocusingAtOncePostOneMessage) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    // Whether the two calls overlap is up to the scheduler, so the race is tried fifty times.
    for (int round = 0; round < 50; ++round) {
        overlay_.Clear();
        std::thread a([] { WebUI::SetFocus(true); });
        std::thread b([] { WebUI::SetFocus(true); });
        a.join();
        b.join();
        EXPECT_EQ(overlay_.Count("PostFocus 1"), 1);
        // Clears the focus, so that the next round has a change to report.
        WebUI::SetFocus(false);
    }
}

TEST_F(BridgeTest, CommandsWaitForTheScriptsInOrderUpTo512) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    Send("hud:ready", "full");
    Send("srv:pong", "{\"a\":\"x|y\"}");
    EXPECT_EQ(WebUI::PollCommand(), "hud:ready|full");
    EXPECT_EQ(WebUI::PollCommand(), "srv:pong|{\"a\":\"x|y\"}");
    EXPECT_EQ(WebUI::PollCommand(), "");
    // Commands 0 to 511 fill the queue and 512 is dropped. Polling 0 frees one place, which 513
    // then takes, so the last command drained is 513.
    for (int i = 0; i < 513; ++i) Send("inv:move", std::to_string(i));
    EXPECT_EQ(WebUI::PollCommand(), "inv:move|0");
    Send("inv:move", "513");
    std::string last;
    for (std::string command; !(command = WebUI::PollCommand()).empty();) last = command;
    EXPECT_EQ(last, "inv:move|513");
    EXPECT_TRUE(Log().empty());  // the dropped command left no line
}

TEST_F(BridgeTest, PageLogLinesAndRefusalsAreEscapedAndCut) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    Send("__log", "hello\nworld");
    // The name has 61 bytes with its line break. The log keeps the first 48, so the break is cut
    // off and no escape shows.
    Send(std::string(60, 'x') + "\n", "");
    Send("lua:demo:clicked", "{}");
    EXPECT_EQ(Log(), (Lines{
                         "[webui] js: hello\\nworld",
                         "[webui] bridge call " + std::string(48, 'x') + " is dropped: the command name is empty or too long",
                         "[webui] bridge call lua:demo:clicked is dropped: no such script resource or its queue is full",
                     }));
}

TEST_F(BridgeTest, EmitsRunAsOneScriptInThePage) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    WebUI::Emit("inv:close", "{}");
    // A quote, a tab and a control character: each has to arrive escaped, or it would break the
    // script's string literal.
    WebUI::Emit("chat:line", "say \"hi\"\t\x01");
    EXPECT_EQ(Control().HostCalls(), (Lines{EmitScript("inv:close", "{}"),
                                            EmitScript("chat:line", "say \\\"hi\\\"\\t\\u0001")}));
}

TEST_F(BridgeTest, EmitsBeforeTheFirstLoadWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser(false));
    WebUI::Emit("hud:toast", "1");
    WebUI::Emit("hud:toast", "2");
    EXPECT_TRUE(Control().HostCalls().empty());
    // The load end of a frame inside the page must not release the events; only the main frame's
    // does.
    Control().LoadEnd(FakeFrame{false, "vantorel://ui/frame.html"}, 200);
    EXPECT_TRUE(Control().HostCalls().empty());
    Control().LoadEnd(FakeFrame{}, 200);
    WebUI::Emit("hud:toast", "3");
    EXPECT_EQ(Control().HostCalls(),
              (Lines{EmitScript("hud:toast", "1"), EmitScript("hud:toast", "2"), EmitScript("hud:toast", "3")}));
}

// A browser that takes long over its first page: the reload watchdog leaves it alone, so that the
// held events reach the page once it is there instead of an empty document before.
TEST_F(BridgeTest, ASlowFirstLoadKeepsItsEventsWithoutTheWatchdog) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser(false));
    Win::DriveSteadyClock();
    WebUI::Emit("hud:toast", "early");
    // Thirty seconds pass, six times the reload limit, with the watchdog given its chance after
    // each one.
    for (int second = 0; second < 30; ++second) {
        Win::AdvanceSteadyClock(1'000'000'000);
        WebUI::PackageTick();
    }
    EXPECT_FALSE(WebUI::ReloadOverdue(WebUI::SteadySeconds()));
    Win::ReleaseSteadyClock();
    EXPECT_TRUE(Control().HostCalls().empty());
    Control().LoadEnd(FakeFrame{}, 200);
    EXPECT_EQ(Control().HostCalls(), Lines{EmitScript("hud:toast", "early")});
    EXPECT_EQ(CountLog("[webui] the interface did not report a finished reload in time"), 0);
}

TEST_F(BridgeTest, DuringAReloadTheFirst512EmitsRunInOrderAfterTheLoad) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser(false));
    Control().LoadEnd(FakeFrame{}, 200);
    WebUI::MarkReloadPending(WebUI::SteadySeconds());
    // Emits 0 to 511 are held and 512 to 599 dropped. With "later", which runs directly after the
    // load, that makes 513 calls.
    for (int i = 0; i < 600; ++i) WebUI::Emit("e", std::to_string(i));
    EXPECT_TRUE(Control().HostCalls().empty());
    Control().LoadEnd(FakeFrame{}, 200);
    WebUI::Emit("e", "later");
    Lines calls = Control().HostCalls();
    ASSERT_EQ(calls.size(), 513u);
    for (int i = 0; i < 512; ++i) EXPECT_EQ(calls[i], EmitScript("e", std::to_string(i)));
    EXPECT_EQ(calls.back(), EmitScript("e", "later"));
}

TEST_F(BridgeTest, EmitsRacingTheFlushRunExactlyOnceInOrder) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser(false));
    Control().LoadEnd(FakeFrame{}, 200);
    // The load end falls at a different point among the emits each round. Those made before the
    // flush are held, the others run directly, and the joined sequence must still be 0 to 99. A
    // hundred stays below the queue's limit, so none may be missing.
    for (int round = 0; round < 20; ++round) {
        Control().ClearHostCalls();
        WebUI::MarkReloadPending(WebUI::SteadySeconds());
        std::thread emitter([] {
            for (int i = 0; i < 100; ++i) WebUI::Emit("e", std::to_string(i));
        });
        Control().LoadEnd(FakeFrame{}, 200);
        emitter.join();
        Lines calls = Control().HostCalls();
        ASSERT_EQ(calls.size(), 100u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(calls[i], EmitScript("e", std::to_string(i)));
    }
}

TEST_F(BridgeTest, EmitsWhileNotReadyAreLost) {
    WebUI::Emit("hud:toast", "lost");
    ASSERT_NO_FATAL_FAILURE(StartBrowser());
    WebUI::Stop();
    // Drops the calls made while starting and stopping, so the check covers only what follows.
    Control().ClearHostCalls();
    WebUI::Emit("hud:toast", "after");
    // The event was discarded and not held, so even a flush brings nothing to the page.
    WebUI::FlushPendingEmits();
    EXPECT_TRUE(Control().HostCalls().empty());
}

TEST_F(BridgeTest, ASourceSwitchHidesReloadsAndTheWatchdogFlushes) {
    ASSERT_NO_FATAL_FAILURE(StartBrowser(false));
    Control().LoadEnd(FakeFrame{}, 200);
    WebUI::SetFocus(true);
    Control().ClearHostCalls();
    overlay_.Clear();
    Win::DriveSteadyClock();
    ActivateAFailedServerPackage();
    // The page stays visible but loses the focus, so the switch below has only the hiding left to
    // do.
    WebUI::SetFocus(false);
    Win::AdvanceSteadyClock(3'000'000'000);
    Control().ClearHostCalls();
    overlay_.Clear();
    ASSERT_TRUE(WebUI::IsVisible());
    WebUI::PackageTick();
    EXPECT_TRUE(WebUI::Source().Active().kind == Vantorel::Packages::PackageSource::BuiltIn);
    EXPECT_FALSE(WebUI::IsVisible());
    // The page is hidden before the new address loads.
    EXPECT_EQ(Control().HostCalls(), (Lines{"WasHidden 1", "LoadURL vantorel://ui/index.html"}));
    // The focus was already gone, so hiding posts no second loss.
    EXPECT_TRUE(overlay_.Calls().empty());
    EXPECT_TRUE(WaitForLog("[webui] interface source is now the built-in"));
    WebUI::Emit("e", "held");
    // 5.1 s is just past the 5 s limit. No load end is reported, so it is the watchdog that
    // releases the held event.
    Win::AdvanceSteadyClock(5'100'000'000);
    WebUI::PackageTick();
    Win::ReleaseSteadyClock();
    EXPECT_TRUE(WaitForLog("[webui] the interface did not report a finished reload in time"));
    EXPECT_EQ(Control().HostCalls().back(), EmitScript("e", "held"));
}

}  // namespace
