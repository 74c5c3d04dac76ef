/*
 * Drives the browser client's callbacks through the test runtime and checks what they leave
 * behind: queued page commands, pixels and damage in the shared frame, log lines, and the calls
 * recorded on the browser host. The fixture brings a browser up before each test body. Calls then
 * enter through Control(), as if CEF made them, or through WebUI::Cef, as if the plug-in made
 * them. The log, command queue and shared frame outlive a single call, so the table tests bring
 * them back to a known state for each row.
 */
#include <gtest/gtest.h>

#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/host_test_fixture.h"
#include "plugin/webui/browser/shared_frame.h"

namespace {

using BrowserRuntime::FakeFrame;
using Lines = std::vector<std::string>;

class BrowserClientTest : public WebUITesting::WebUIHostTest {
protected:
    // The base set-up has to come first, since StartBrowser builds on it. A fatal assertion inside
    // StartBrowser returns just from that helper; the wrapper passes it on, and gtest then skips
    // the test body instead of running it without a browser.
    void SetUp() override {
        WebUIHostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartBrowser());
    }
};

// The callback writes straight into the message's own argument list, so a case can leave out, add
// or mistype an argument.
CefRefPtr<CefProcessMessage> Message(const std::string& name, const std::function<void(CefListValue&)>& fill) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    fill(*message->GetArgumentList());
    return message;
}

TEST_F(BrowserClientTest, PageMessagesAreTakenOnlyFromTheInterfacesMainFrame) {
    // The well-formed call: two strings, the event name and its payload. PollCommand hands them
    // back joined as "demo:message|{}".
    auto strings = [](CefListValue& list) {
        list.SetString(0, "demo:message");
        list.SetString(1, "{}");
    };
    const std::string foreign = "[webui] bridge call from a foreign frame is dropped";
    const std::string wrong = "[webui] bridge call with wrong arguments is dropped";
    // A dropped call still counts as handled, so `handled` and `queued` are separate. An empty
    // `line` means that nothing may be logged.
    struct Case {
        std::optional<FakeFrame> frame;
        CefRefPtr<CefProcessMessage> message;
        bool handled;
        std::string line;
        bool queued;
    };
    // The first five rows vary the message name and the sender. A subframe is foreign even on the
    // interface's own scheme, and so is a message with no frame at all. The FakeFrame{} rows pass
    // the frame check, so the line they expect is about the arguments.
    const Case cases[] = {
        {FakeFrame{true, "vantorel://ui/index.html"}, Message("vtl_send", strings), true, "", true},
        {FakeFrame{true, "vantorel://ui/index.html"}, Message("other", strings), false, "", false},
        {FakeFrame{false, "vantorel://ui/frame.html"}, Message("vtl_send", strings), true, foreign, false},
        {FakeFrame{true, "https://example.com/"}, Message("vtl_send", strings), true, foreign, false},
        {std::nullopt, Message("vtl_send", strings), true, foreign, false},
        {FakeFrame{}, Message("vtl_send", [](CefListValue& l) { l.SetString(0, "demo:message"); }), true, wrong, false},
        {FakeFrame{}, Message("vtl_send", [](CefListValue& l) {
             // Two good strings do not excuse a third argument: the count must match exactly.
             l.SetString(0, "demo:message");
             l.SetString(1, "{}");
             l.SetString(2, "x");
         }), true, wrong, false},
        {FakeFrame{}, Message("vtl_send", [](CefListValue& l) {
             // A number is not turned into text; the payload must already be a string.
             l.SetString(0, "demo:message");
             l.SetInt(1, 5);
         }), true, wrong, false},
        {FakeFrame{}, Message("vtl_send", [](CefListValue& l) {
             // The count is right here, but a null name is no string either.
             l.SetNull(0);
             l.SetString(1, "{}");
         }), true, wrong, false},
    };
    for (const Case& c : cases) {
        ClearLog();
        EXPECT_EQ(Control().ProcessMessage(c.frame, c.message), c.handled) << c.message->GetName().ToString();
        EXPECT_EQ(Log(), c.line.empty() ? Lines{} : Lines{c.line});
        // Polling also takes the command out of the queue. Without it the first row's command
        // would still be there when the second row expects nothing.
        EXPECT_EQ(WebUI::PollCommand(), c.queued ? "demo:message|{}" : "");
    }
}

TEST_F(BrowserClientTest, PaintsAreCopiedClippedAndUnitedIntoTheFrame) {
    WebUI::SharedFrame& frame = WebUI::GetSharedFrame();
    // Plays the overlay taking a frame: once the dirty flag is down, the next paint starts a new
    // box instead of widening the old one.
    auto take = [&] {
        std::lock_guard lock(frame.mutex);
        frame.dirty = false;
    };
    // A clean frame is reported as four times -1, because its corner fields mean nothing while
    // `dirty` is false.
    auto box = [&] {
        std::lock_guard lock(frame.mutex);
        return frame.dirty ? std::tuple(frame.x0, frame.y0, frame.x1, frame.y1) : std::tuple(-1, -1, -1, -1);
    };
    // Reads the first of a pixel's four bytes. With 1280 pixels to a row, (10, 10) is pixel 12810
    // and byte 51240.
    auto pixel = [&](int x, int y) {
        std::lock_guard lock(frame.mutex);
        return frame.pixels[(static_cast<size_t>(y) * 1280 + x) * 4];
    };
    // A non-zero fill sets copied pixels apart from the zeros of a cleared frame.
    std::vector<uint8_t> paint(1280 * 720 * 4, 0x7F);
    // The rectangles are x, y, width, height, while `box` holds two corners with the far one
    // exclusive: {10, 20, 30, 40} becomes {10, 20, 40, 60}.
    struct Case {
        cef_paint_element_type_t type;
        RectList rects;
        int width;
        int height;
        std::tuple<int, int, int, int> box;
    };
    // Rows two and three are cut at the view's edges: -5 plus 10 ends at 5, and 1270 plus 50 stops
    // at 1280. A rectangle that is outside or has no width leaves the frame clean. Two rectangles
    // unite to the smallest box round both. A paint of another size than the view, or one for a
    // popup, is ignored.
    const Case cases[] = {
        {PET_VIEW, {{10, 20, 30, 40}}, 1280, 720, {10, 20, 40, 60}},
        {PET_VIEW, {{-5, -5, 10, 10}}, 1280, 720, {0, 0, 5, 5}},
        {PET_VIEW, {{1270, 710, 50, 50}}, 1280, 720, {1270, 710, 1280, 720}},
        {PET_VIEW, {{2000, 10, 10, 10}}, 1280, 720, {-1, -1, -1, -1}},
        {PET_VIEW, {{0, 0, 0, 10}}, 1280, 720, {-1, -1, -1, -1}},
        {PET_VIEW, {{10, 10, 10, 10}, {100, 5, 20, 20}}, 1280, 720, {10, 5, 120, 25}},
        {PET_VIEW, {{10, 10, 10, 10}}, 800, 600, {-1, -1, -1, -1}},
        {PET_POPUP, {{10, 10, 10, 10}}, 1280, 720, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Reporting the same size twice changes nothing, so the detour over 1x1 forces a cleared
        // frame. The resize marks the frame dirty, which is why take() has to follow it.
        WebUI::SetViewSize(1, 1);
        WebUI::SetViewSize(1280, 720);
        take();
        std::vector<uint8_t> buffer(static_cast<size_t>(c.width) * c.height * 4, 0x7F);
        Control().Paint(c.type, c.rects, buffer, c.width, c.height);
        EXPECT_EQ(box(), c.box) << std::get<0>(c.box) << "," << std::get<1>(c.box);
    }
    // Clears the pixels that the table rows copied; the check for a zero pixel below depends on
    // it.
    WebUI::SetViewSize(1, 1);
    WebUI::SetViewSize(1280, 720);
    take();
    // No take() between these two paints, so their boxes (10,10)-(12,12) and (500,300)-(501,301)
    // must add up.
    Control().Paint(PET_VIEW, {{10, 10, 2, 2}}, paint, 1280, 720);
    Control().Paint(PET_VIEW, {{500, 300, 1, 1}}, paint, 1280, 720);
    EXPECT_EQ(box(), std::tuple(10, 10, 501, 301));  // two paints before the overlay took the frame
    EXPECT_EQ(pixel(10, 10), 0x7F);
    // This pixel is inside the united box but in neither rectangle. It stays zero although the
    // source is 0x7F everywhere, so the copy goes by rectangle and not by the united box.
    EXPECT_EQ(pixel(12, 10), 0);
    EXPECT_EQ(pixel(500, 300), 0x7F);
}

TEST_F(BrowserClientTest, TheViewRectIsTheReportedSize) {
    EXPECT_EQ(Control().ViewRect().width, 1280);
    EXPECT_EQ(Control().ViewRect().height, 720);
}

// True from Popup and Navigate means that the request was blocked. Console returns false even for
// a line it logs, which leaves CEF's own handling in place.
TEST_F(BrowserClientTest, PopupsNavigationsConsoleAndLoadErrorsAreLoggedOnce) {
    EXPECT_TRUE(Control().Popup("https://example.com/ad"));
    EXPECT_TRUE(Control().Navigate(FakeFrame{}, "https://example.com/" + std::string(300, 'x')));
    EXPECT_TRUE(Control().Navigate(FakeFrame{false, ""}, "file:///etc/passwd"));
    EXPECT_FALSE(Control().Navigate(FakeFrame{}, "vantorel://ui/other.html"));
    // Outside developer mode a warning is not logged. The error below is, with its line break
    // escaped so that it stays one log line.
    EXPECT_FALSE(Control().Console(LOGSEVERITY_WARNING, "careful", "vantorel://ui/app.js", 3));
    EXPECT_FALSE(Control().Console(LOGSEVERITY_ERROR, "broken\nline", "vantorel://ui/app.js", 7));
    // An aborted load and a failure in a subframe are both passed over; of the three errors just
    // the main frame's last one is logged.
    Control().LoadError(FakeFrame{}, -3, "net::ERR_ABORTED", "vantorel://ui/index.html");
    Control().LoadError(FakeFrame{false, ""}, -105, "net::ERR_NAME_NOT_RESOLVED", "https://x/");
    Control().LoadError(FakeFrame{}, -105, "net::ERR_NAME_NOT_RESOLVED", "https://x/");
    Control().LoadEnd(FakeFrame{false, "vantorel://ui/frame.html"}, 200);
    EXPECT_EQ(Log(), (Lines{
                         "[webui] popup blocked: https://example.com/ad",
                         "[webui] navigation blocked: https://example.com/" + std::string(180, 'x'),
                         "[webui] navigation blocked: file:///etc/passwd",
                         "[webui] console: broken\\nline (vantorel://ui/app.js:7)",
                         "[webui] load error -105 net::ERR_NAME_NOT_RESOLVED https://x/",
                     }));
}

// A foreign address is cancelled outright, while a missing file of the interface gets an ordinary
// 404 reply. Both leave one log line.
TEST_F(BrowserClientTest, RequestsOutsideTheInterfaceAreCancelledAtTheRuntime) {
    std::ofstream(pluginHost_ / "ui" / "index.html") << "home";
    BrowserRuntime::ResourceReply blocked = Control().Fetch("GET", "https://example.com/track.png");
    EXPECT_TRUE(blocked.cancelled);
    BrowserRuntime::ResourceReply missing = Control().Fetch("GET", "vantorel://ui/missing.js");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(Log(), (Lines{"[webui] request blocked: https://example.com/track.png",
                            "[webui] no file missing.js in the built-in interface"}));
    for (const std::string& line : Control().Record()) EXPECT_FALSE(line.starts_with("thread affinity")) << line;
}

// With ALT held, key down and key up are marked as system keys, but the character event is not.
// Modifiers are added bits: ALT 8 and SHIFT 2 give 10. The composition's underline 0-5 counts
// UTF-16 units, not the 15 UTF-8 bytes, and the cursor at 3 becomes the empty selection 3-3. The
// 4294967295 pairs are CEF's invalid range, meaning that no existing text is replaced.
TEST_F(BrowserClientTest, InputCallsFillTheRuntimesRecords) {
    WebUI::Cef::SendKey(KEYEVENT_RAWKEYDOWN, 0x41, 30, EVENTFLAG_ALT_DOWN);
    WebUI::Cef::SendKey(KEYEVENT_KEYUP, 0x41, 30, EVENTFLAG_ALT_DOWN | EVENTFLAG_SHIFT_DOWN);
    WebUI::Cef::SendKey(KEYEVENT_CHAR, 'a', 30, EVENTFLAG_ALT_DOWN);
    WebUI::Cef::SendKey(KEYEVENT_KEYDOWN, 0x0D, 28, 0);
    WebUI::Cef::SendMouseClick(10, 20, EVENTFLAG_LEFT_MOUSE_BUTTON, MBT_RIGHT, true, 2);
    WebUI::Cef::SendMouseMove(5, 6, 0, true);
    WebUI::Cef::SendMouseWheel(7, 8, 0, 0, -120);
    WebUI::Cef::ImeCompose(u"\u3042\u3044\u3046\u3048\u304a", 3);
    WebUI::Cef::ImeCommit(u"\u65e5\u672c");
    WebUI::Cef::ImeCancel();
    EXPECT_EQ(Control().HostCalls(),
              (Lines{
                  "SendKeyEvent type=0 modifiers=8 code=65 native=30 system=1 char=0 unmodified=0 editable=0",
                  "SendKeyEvent type=2 modifiers=10 code=65 native=30 system=1 char=0 unmodified=0 editable=0",
                  "SendKeyEvent type=3 modifiers=8 code=97 native=30 system=0 char=0 unmodified=0 editable=0",
                  "SendKeyEvent type=1 modifiers=0 code=13 native=28 system=0 char=0 unmodified=0 editable=0",
                  "SendMouseClickEvent x=10 y=20 modifiers=16 button=2 up=1 count=2",
                  "SendMouseMoveEvent x=5 y=6 modifiers=0 leave=1",
                  "SendMouseWheelEvent x=7 y=8 modifiers=0 delta=0,-120",
                  "ImeSetComposition \xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a underline=0-5 "
                  "color=ff000000 background=00000000 thick=0 style=0 replace=4294967295-4294967295 select=3-3",
                  "ImeCommitText \xe6\x97\xa5\xe6\x9c\xac replace=4294967295-4294967295 cursor=0",
                  "ImeCancelComposition",
              }));
}

TEST_F(BrowserClientTest, CallsAfterTheBrowserClosedDoNothing) {
    WebUI::Stop();
    // Stopping the browser records a call of its own, so the list is emptied to show just what
    // comes after.
    Control().ClearHostCalls();
    WebUI::Cef::RunScript("x()");
    WebUI::Cef::Reload();
    WebUI::Cef::SetFocus(true);
    WebUI::Cef::SendKey(1, 65, 30, 0);
    EXPECT_TRUE(Control().HostCalls().empty());
    EXPECT_EQ(WebUI::Cef::Host(), nullptr);
}

}  // namespace
