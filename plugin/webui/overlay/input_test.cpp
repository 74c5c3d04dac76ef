/*
 * Drives the capture through a real message path: the fixture attaches it to a game window, posts
 * messages, pumps them and compares two logs, the calls the page received and the messages the
 * game's own procedure received. Key, cursor and clock state is set by the tests, which makes the
 * expected strings exact. The logs grow across sends, so steps are separated with TakeCalls. A
 * focus change needs the page's flag set before the message is posted, which is what Focus does.
 */
#include "plugin/webui/overlay/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/cursor.h"
#include "platform/win/ime.h"
#include "platform/win/key_state.h"
#include "plugin/webui/overlay/overlay.h"

namespace {

using Win::LPARAM;
using Win::WPARAM;

constexpr uint32_t kF4 = 0x73, kF7 = 0x76, kF11 = 0x7A, kF12 = 0x7B;
// Bit 30 of a key message's lParam: the key was already down, so this press is an automatic
// repeat.
constexpr LPARAM kRepeat = LPARAM{1} << 30;

std::string MessageName(uint32_t message) {
    static const std::map<uint32_t, std::string> names = {
        {Win::WM_KEYDOWN, "WM_KEYDOWN"},         {Win::WM_KEYUP, "WM_KEYUP"},
        {Win::WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},   {Win::WM_SYSKEYUP, "WM_SYSKEYUP"},
        {Win::WM_CHAR, "WM_CHAR"},               {Win::WM_DEADCHAR, "WM_DEADCHAR"},
        {Win::WM_INPUT, "WM_INPUT"},             {Win::WM_SETCURSOR, "WM_SETCURSOR"},
        {Win::WM_SETFOCUS, "WM_SETFOCUS"},       {Win::WM_KILLFOCUS, "WM_KILLFOCUS"},
        {Win::WM_MOUSEMOVE, "WM_MOUSEMOVE"},     {Win::WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {Win::WM_LBUTTONUP, "WM_LBUTTONUP"},     {Win::WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {Win::WM_RBUTTONUP, "WM_RBUTTONUP"},     {Win::WM_XBUTTONDOWN, "WM_XBUTTONDOWN"},
        {Win::WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},   {Win::WM_IME_STARTCOMPOSITION, "WM_IME_STARTCOMPOSITION"},
        {Win::WM_SYSCHAR, "WM_SYSCHAR"},         {Win::WM_MOUSELEAVE, "WM_MOUSELEAVE"}};
    auto name = names.find(message);
    // A message not in the table shows as its number, so an unexpected one still appears in the
    // failure text.
    return name != names.end() ? name->second : std::to_string(message);
}

std::string Utf8(const std::u16string& text) {
    std::string out;
    // Enough for the ASCII texts used here; each unit from 0x80 up becomes a question mark.
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The page and its browser as the capture sees them: flags set by the test, calls recorded.
class PageRecorder final : public Overlay::PageInput {
public:
    bool focused = false;
    // Ready but not focused is the starting point of each test; a test changes just the flags it
    // is about.
    bool ready = true;
    bool devMode = false;
    // Zero stands for a size not known yet and leaves positions unscaled, so tests that do not set
    // it can expect plain client coordinates.
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    std::vector<std::string> calls;

    bool IsFocused() override { return focused; }
    bool IsReady() override { return ready; }
    bool IsDevMode() override { return devMode; }
    void ViewSize(uint32_t& width, uint32_t& height) override {
        width = viewWidth;
        height = viewHeight;
    }
    void ShowDevTools() override { calls.push_back("devtools"); }
    void Emit(const std::string& name, const std::string& payload) override { calls.push_back("emit " + name + " " + payload); }
    void RequestShot(const std::string& tag) override { calls.push_back("shot " + tag); }
    void SetBrowserFocus(bool focus) override { calls.push_back(focus ? "focus 1" : "focus 0"); }
    // The native code is left out of the record, so no expectation here covers it.
    void SendKey(int32_t type, int32_t keyCode, int32_t, uint32_t modifiers) override {
        calls.push_back("key " + std::to_string(type) + " " + std::to_string(keyCode) + " m" + std::to_string(modifiers));
    }
    void SendMouseClick(int32_t x, int32_t y, uint32_t modifiers, int32_t button, bool up, int32_t count) override {
        calls.push_back("click " + std::to_string(x) + "," + std::to_string(y) + " m" + std::to_string(modifiers) + " b" +
                        std::to_string(button) + (up ? " up " : " down ") + std::to_string(count));
    }
    void SendMouseMove(int32_t x, int32_t y, uint32_t modifiers, bool leave) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " m" + std::to_string(modifiers) +
                        (leave ? " leave" : ""));
    }
    // The modifiers are left out of the record here, unlike for clicks and moves.
    void SendMouseWheel(int32_t x, int32_t y, uint32_t, int32_t deltaX, int32_t deltaY) override {
        calls.push_back("wheel " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(deltaX) + " " +
                        std::to_string(deltaY));
    }
    void ImeCompose(const std::u16string& text, int32_t caret) override {
        calls.push_back("compose " + Utf8(text) + " " + std::to_string(caret));
    }
    void ImeCommit(const std::u16string& text) override { calls.push_back("commit " + Utf8(text)); }
    void ImeCancel() override { calls.push_back("cancel"); }
};

// A global, because a window procedure is a plain function without a place for the fixture. SetUp
// empties it.
std::vector<std::string> gameSaw;

Win::LRESULT GameProcedure(Win::HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
    std::string line = MessageName(message) + " " + std::to_string(wParam);
    // Only releases show their lParam, since the tests check the bits the capture makes up for
    // them. The mask keeps 32 bits, so a sign-extended value prints the same as a positive one.
    if (message == Win::WM_KEYUP || message == Win::WM_SYSKEYUP) line += " l" + std::to_string(lParam & 0xFFFFFFFF);
    gameSaw.push_back(line);
    return 5;
}

// Packs a position as mouse messages carry it. The masks keep a negative coordinate inside its 16
// bits: -3 becomes 0xFFFD and does not spill into y.
LPARAM Point(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF)); }

class OverlayInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameSaw.clear();
        // Key and cursor state belongs to the process, not to the fixture, so what an earlier test
        // left is cleared first.
        Win::ResetKeys();
        Win::ResetCursor();
        // Set before the attach, so that the capture meets the recorder from its first message on.
        Overlay::SetPageInputForTesting(&page);
        Win::WNDCLASSW game{0, &GameProcedure, nullptr, u"OverlayInputGame"};
        Win::RegisterClassW(&game);
        window = Win::CreateWindowExW(0, u"OverlayInputGame", u"Game", Win::WS_VISIBLE, nullptr);
        Win::PlaceClientArea(window, Win::RECT{0, 0, 1280, 720});
        Overlay::AttachInput(window);
    }
    // Detaches while the window still exists, then destroys it. The recorder is a member of the
    // fixture, so the pointer to it is taken back before it dies.
    void TearDown() override {
        Overlay::DetachInput();
        Win::DestroyWindow(window);
        Pump();
        Overlay::SetPageInputForTesting(nullptr);
    }

    // Returns the result of the last message dispatched, which is this one's as long as handling
    // it posts nothing further.
    Win::LRESULT Send(uint32_t message, WPARAM wParam, LPARAM lParam = 0) {
        Win::PostMessageW(window, message, wParam, lParam);
        return Pump();
    }
    // Runs until the queue is empty, so messages posted while one is handled are dispatched too.
    // An empty queue gives 0.
    Win::LRESULT Pump() {
        Win::LRESULT last = 0;
        Win::MSG message;
        while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE)) last = Win::DispatchMessageW(&message);
        return last;
    }
    // The page takes or loses the focus as the web interface does it: the flag, then the message.
    void Focus(bool focus) {
        // The flag comes first because the capture compares the message with it on arrival and
        // drops one that disagrees.
        page.focused = focus;
        Overlay::PostFocus(focus);
        Pump();
    }
    // Empties the logs only; what the capture remembers about held keys and buttons stays.
    void TakeCalls() {
        page.calls.clear();
        gameSaw.clear();
    }

    PageRecorder page;
    Win::HWND window = nullptr;
};

// One message per case, checked against both logs, so that a message delivered twice fails as
// clearly as one delivered to the wrong side.
TEST_F(OverlayInputTest, MessagesGoToTheGameOrThePageByFocusReadinessAndDeveloperMode) {
    struct Case {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
        bool focused;
        bool ready;
        bool devMode;
        std::vector<std::string> page;
        std::vector<std::string> game;
    };
    // The cases share one attached window, and held keys are remembered between them, so their
    // order matters. An F7 press sent while the page is not ready goes to the game; placed right
    // before the F7 repeat, it would draw that repeat to the game as well. F11 asks for a shot and
    // still travels on, while F7 is kept from both sides apart from its one event.
    const std::vector<Case> cases = {
        {Win::WM_KEYDOWN, 'W', 0, false, true, false, {}, {"WM_KEYDOWN 87"}},
        {Win::WM_KEYDOWN, 'W', 0, true, true, false, {"key 0 87 m0"}, {}},
        {Win::WM_KEYDOWN, 'W', 0, true, false, false, {}, {"WM_KEYDOWN 87"}},
        {Win::WM_KEYUP, 'W', 0, true, true, false, {"key 2 87 m0"}, {}},
        {Win::WM_CHAR, 'a', 0, true, true, false, {"key 3 97 m0"}, {}},
        {Win::WM_SYSCHAR, 'a', 0, true, true, false, {"key 3 97 m0"}, {}},
        {Win::WM_CHAR, 'a', LPARAM{1} << 24, true, true, false, {"key 3 97 m512"}, {}},
        {Win::WM_DEADCHAR, '^', 0, true, true, false, {}, {"WM_DEADCHAR 94"}},
        {Win::WM_SYSKEYDOWN, kF4, 0, true, true, false, {}, {"WM_SYSKEYDOWN 115"}},
        {Win::WM_SYSKEYDOWN, 'A', 0, true, true, false, {"key 0 65 m0"}, {}},
        {Win::WM_KEYDOWN, kF11, 0, false, true, false, {"shot f11"}, {"WM_KEYDOWN 122"}},
        {Win::WM_KEYDOWN, kF11, 0, true, true, false, {"shot f11", "key 0 122 m0"}, {}},
        {Win::WM_KEYDOWN, kF11, kRepeat, false, true, false, {}, {"WM_KEYDOWN 122"}},
        {Win::WM_KEYDOWN, kF11, 0, false, false, false, {}, {"WM_KEYDOWN 122"}},
        {Win::WM_KEYDOWN, kF7, 0, false, true, false, {"emit demo:toggle {}"}, {}},
        {Win::WM_KEYDOWN, kF7, kRepeat, true, true, false, {}, {}},
        {Win::WM_KEYUP, kF7, 0, true, true, false, {}, {}},
        {Win::WM_KEYDOWN, kF7, 0, false, false, false, {}, {"WM_KEYDOWN 118"}},
        {Win::WM_KEYDOWN, kF12, 0, true, true, true, {"devtools"}, {}},
        {Win::WM_KEYDOWN, kF12, 0, true, true, false, {"key 0 123 m0"}, {}},
        {Win::WM_KEYDOWN, kF12, 0, false, true, false, {}, {"WM_KEYDOWN 123"}},
        {Win::WM_INPUT, 0, 0, true, true, false, {}, {}},
        {Win::WM_INPUT, 0, 0, false, true, false, {}, {"WM_INPUT 0"}},
        {Win::WM_SETCURSOR, 0, Win::HTCLIENT, true, true, false, {}, {}},
        {Win::WM_SETCURSOR, 0, 2, true, true, false, {}, {"WM_SETCURSOR 0"}},
        {Win::WM_SETFOCUS, 0, 0, true, true, false, {"focus 1"}, {"WM_SETFOCUS 0"}},
        {Win::WM_XBUTTONDOWN, 1, 0, true, true, false, {}, {"WM_XBUTTONDOWN 1"}},
        {Win::WM_MOUSEMOVE, 0, Point(10, 20), true, true, false, {"move 10,20 m0"}, {}},
        {Win::WM_MOUSEMOVE, 0, Point(10, 20), true, false, false, {}, {"WM_MOUSEMOVE 0"}},
        {Win::WM_MOUSEMOVE, 0, Point(10, 20), false, true, false, {}, {"WM_MOUSEMOVE 0"}},
        {Win::WM_IME_STARTCOMPOSITION, 0, 0, true, true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MessageName(c.message) + " " + std::to_string(c.wParam) + (c.focused ? " focused" : "") +
                     (c.ready ? " ready" : "") + (c.devMode ? " dev" : ""));
        // Set directly instead of through Focus: a focus message would release held keys and add
        // its own lines to the logs.
        page.focused = c.focused;
        page.ready = c.ready;
        page.devMode = c.devMode;
        TakeCalls();
        Send(c.message, c.wParam, c.lParam);
        EXPECT_EQ(page.calls, c.page);
        EXPECT_EQ(gameSaw, c.game);
    }
}

// An interface key pressed just before the browser was ready went to the game: its repeats and its
// release follow it there, so that the game does not keep the key held; the next press is the
// interface's again.
TEST_F(OverlayInputTest, AnInterfaceKeyTheGameGotBeforeTheBrowserWasReadyIsLetGoInTheGame) {
    // F12 opens the tools only in developer mode with the page ready, so the mode is switched on
    // for both keys.
    const std::pair<WPARAM, std::string> keys[] = {{kF7, "emit demo:toggle {}"}, {kF12, "devtools"}};
    page.devMode = true;
    for (const auto& [key, action] : keys) {
        SCOPED_TRACE(key);
        const std::string code = std::to_string(key);
        page.ready = false;
        TakeCalls();
        // An lParam of 1 is a fresh press: repeat count 1, with the "already down" bit clear.
        Send(Win::WM_KEYDOWN, key, 1);
        page.ready = true;
        Send(Win::WM_KEYDOWN, key, kRepeat | 1);
        // Bits 31 and 30 are set, as in each key release, above a repeat count of 1.
        Send(Win::WM_KEYUP, key, 0xC0000001);
        EXPECT_TRUE(page.calls.empty());
        EXPECT_EQ(gameSaw, (std::vector<std::string>{"WM_KEYDOWN " + code, "WM_KEYDOWN " + code,
                                                     "WM_KEYUP " + code + " l" + std::to_string(0xC0000001)}));
        TakeCalls();
        Send(Win::WM_KEYDOWN, key, 1);
        Send(Win::WM_KEYDOWN, key, kRepeat | 1);
        Send(Win::WM_KEYUP, key, 0xC0000001);
        // One action for three messages: the repeat and the release of a key the interface took
        // are swallowed.
        EXPECT_EQ(page.calls, std::vector<std::string>{action});
        EXPECT_TRUE(gameSaw.empty());
    }
}

TEST_F(OverlayInputTest, TheClientAreaCursorIsTheArrowWhileFocused) {
    page.focused = true;
    // A result of 1 tells the system that the cursor is set, which stops it from putting the
    // window class's cursor back. The game's procedure returns 5, so 1 also shows that it was not
    // asked.
    EXPECT_EQ(Send(Win::WM_SETCURSOR, 0, Win::HTCLIENT), 1);
    EXPECT_EQ(Win::GetCursor(), Win::LoadCursorW(nullptr, Win::IDC_ARROW));
}

TEST_F(OverlayInputTest, ModifiersFollowTheHeldKeysTogglesAndButtons) {
    struct Case {
        std::vector<int> held;
        uint32_t keyCode;
        LPARAM lParam;
        bool keyEvent;
        uint32_t flags;
    };
    // Left and right are reported for the event's own key only: Alt held while A is pressed gives
    // 8, without 1024. A mouse event drops both the side and the keypad flag. The pairs 40 and 41,
    // and 107 and 108, sit on the edges of the keypad ranges.
    const std::vector<Case> cases = {
        {{}, 'A', 0, true, 0},
        {{0x10, 0xA0}, 0x10, 0, true, 2 | 1024},
        {{0x10, 0xA1}, 0x10, 0, true, 2 | 2048},
        {{0x10, 0xA0, 0xA1}, 0x10, 0, true, 2 | 1024},
        {{0x11, 0xA3}, 0x11, 0, true, 4 | 2048},
        {{0x12, 0xA4}, 0x12, 0, true, 8 | 1024},
        {{0x12, 0xA4}, 'A', 0, true, 8},
        {{0x12, 0xA4}, 0x12, 0, false, 8},
        {{0x01, 0x04, 0x02}, 'A', 0, false, 16 | 32 | 64},
        {{}, 'A', LPARAM{1} << 24, true, 512},
        {{}, 'A', LPARAM{1} << 24, false, 0},
        {{}, 12, 0, true, 512},
        {{}, 33, 0, true, 512},
        {{}, 40, 0, true, 512},
        {{}, 41, 0, true, 0},
        {{}, 45, 0, true, 512},
        {{}, 46, 0, true, 512},
        {{}, 96, 0, true, 512},
        {{}, 107, 0, true, 512},
        {{}, 108, 0, true, 0},
        {{}, 111, 0, true, 512},
        {{}, 144, 0, true, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keyCode) + " with " + std::to_string(c.held.size()) + " held");
        // Keys stay down until reset, so one case would otherwise add its flags to the next.
        Win::ResetKeys();
        for (int key : c.held) Win::SetKeyDown(key, true);
        EXPECT_EQ(Overlay::KeyModifiers(c.keyCode, c.lParam, c.keyEvent), c.flags);
    }
    Win::ResetKeys();
    for (int toggle : {0x14, 0x90}) {  // pressed and released once: toggled on
        Win::SetKeyDown(toggle, true);
        Win::SetKeyDown(toggle, false);
    }
    // Caps Lock is 1 and Num Lock 256. Neither key is down any more, so this reads the toggle bit
    // alone.
    EXPECT_EQ(Overlay::KeyModifiers('A', 0, true), 1u | 256u);
}

TEST_F(OverlayInputTest, QuickClicksCountUpToThreeInsideTheDoubleClickRectangleAndTime) {
    page.focused = true;
    struct Click {
        int x;
        int y;
        int64_t msLater;
        uint32_t message;
        int count;
    };
    // Place and time are compared with the click just before, not with the first of the series.
    // The second is 1 pixel and 100 ms away and counts 2; the fourth would be number 4 and stays
    // at 3. 500 ms still belongs to the series and 501 does not. The last click is quick and in
    // place, but its other button starts again at 1.
    const std::vector<Click> clicks = {
        {100, 100, 0, Win::WM_LBUTTONDOWN, 1},   {101, 99, 100, Win::WM_LBUTTONDOWN, 2},
        {102, 100, 100, Win::WM_LBUTTONDOWN, 3}, {100, 100, 100, Win::WM_LBUTTONDOWN, 3},
        {103, 100, 100, Win::WM_LBUTTONDOWN, 1},  // 3 pixels off the last: outside the rectangle
        {103, 100, 501, Win::WM_LBUTTONDOWN, 1},  // later than the double-click time
        {103, 100, 500, Win::WM_LBUTTONDOWN, 2},  {103, 100, 100, Win::WM_RBUTTONDOWN, 1},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(std::to_string(click.x) + "," + std::to_string(click.y) + " after " + std::to_string(click.msLater));
        // The clock counts in nanoseconds. It moves before the message is posted, so that the
        // message gets the later time.
        Win::AdvanceSteadyClock(click.msLater * 1'000'000);
        TakeCalls();
        Send(click.message, 0, Point(click.x, click.y));
        // An assertion that stops the test, since the next line reads the first call.
        ASSERT_EQ(page.calls.size(), 1u);
        // The count is the last word of the line, as in "click 100,100 m0 b0 down 1".
        EXPECT_EQ(page.calls[0].substr(page.calls[0].rfind(' ') + 1), std::to_string(click.count));
        EXPECT_EQ(Win::GetCapture(), window);
    }
    TakeCalls();
    Send(Win::WM_RBUTTONUP, 0, Point(103, 100));
    // A release repeats the count of the last press, here the single right click.
    EXPECT_EQ(page.calls, std::vector<std::string>{"click 103,100 m0 b2 up 1"});
    EXPECT_EQ(Win::GetCapture(), nullptr);
}

TEST_F(OverlayInputTest, PositionsAreScaledFromTheClientAreaToTheView) {
    page.focused = true;
    struct Case {
        Win::RECT client;
        uint32_t viewWidth;
        uint32_t viewHeight;
        int x;
        int y;
        std::string move;
    };
    // Twice the size doubles the position: 100 * 1280 / 640 = 200. The sizes of zero must not
    // reach the division, so those positions pass through as they came.
    const std::vector<Case> cases = {
        {{0, 0, 640, 360}, 1280, 720, 100, 50, "move 200,100 m0"},
        {{0, 0, 1000, 700}, 1280, 720, 3, 7, "move 4,7 m0"},  // 3.84 and 7.2 to the nearest
        {{0, 0, 1280, 720}, 1280, 720, 640, 360, "move 640,360 m0"},
        {{0, 0, 640, 360}, 0, 0, 100, 50, "move 100,50 m0"},     // view size not known yet
        {{0, 0, 0, 0}, 1280, 720, 100, 50, "move 100,50 m0"},     // no client area
        {{0, 0, 640, 360}, 1280, 720, -3, -1, "move -6,-2 m0"},  // dragged out of the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        // Both sizes change without any notice to the capture, so each move has to read them
        // afresh.
        Win::PlaceClientArea(window, c.client);
        page.viewWidth = c.viewWidth;
        page.viewHeight = c.viewHeight;
        TakeCalls();
        Send(Win::WM_MOUSEMOVE, 0, Point(c.x, c.y));
        EXPECT_EQ(page.calls, std::vector<std::string>{c.move});
    }
}

TEST_F(OverlayInputTest, TheWheelPositionIsTurnedFromTheScreenIntoTheView) {
    page.focused = true;
    page.viewWidth = 1280;
    page.viewHeight = 720;
    // The client area starts at (100, 50) on the screen and is half the view's size. Screen (600,
    // 380) is client (500, 330), and doubled that is (1000, 660).
    Win::PlaceClientArea(window, Win::RECT{100, 50, 740, 410});
    Send(Win::WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, Point(600, 380));
    // The cast to 16 bits keeps the negative delta in the upper half of the low 32 bits, where the
    // message carries it.
    Send(Win::WM_MOUSEHWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-240)) << 16, Point(100, 50));
    // The horizontal delta comes before the vertical one, and each message fills just its own.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"wheel 1000,660 0 120", "wheel 0,0 -240 0"}));
}

TEST_F(OverlayInputTest, TheFirstMoveAsksForOneLeaveNotification) {
    page.focused = true;
    Send(Win::WM_MOUSEMOVE, 0, Point(5, 5));
    Send(Win::WM_MOUSEMOVE, 0, Point(6, 6));
    Win::MoveMouseOutOf(window);
    Pump();
    Send(Win::WM_MOUSEMOVE, 0, Point(7, 7));
    Win::MoveMouseOutOf(window);  // asked again by the move after the leave
    Pump();
    // Two moves are followed by one leave: the second move finds the tracking already on and does
    // not ask again.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"move 5,5 m0", "move 6,6 m0", "move 0,0 m0 leave", "move 7,7 m0",
                                                    "move 0,0 m0 leave"}));
}

TEST_F(OverlayInputTest, TheFocusMessageShowsAndFreesTheCursorAndSwitchesTheInputMethod) {
    Win::HIMC gameContext = Win::ImmCreateContext();
    // The game gets an input context of its own, so that the test can tell it from the page's and
    // see it come back.
    Win::ImmAssociateContext(window, gameContext);
    Win::RECT box{0, 0, 10, 10};
    Win::ClipCursor(&box);  // before the page has focus: the game's confinement holds
    ASSERT_TRUE(Win::CursorClip().has_value());
    // Takes the display count from 0 to -1, the state of a game that hides its cursor.
    Win::ShowCursor(false);

    Focus(true);
    // Raised just far enough to be visible: one call from -1.
    EXPECT_EQ(Win::CursorDisplayCount(), 0);
    EXPECT_FALSE(Win::CursorClip().has_value());
    EXPECT_EQ(Win::GetCursor(), Win::LoadCursorW(nullptr, Win::IDC_ARROW));
    Win::HIMC pageContext = Win::ImmGetContext(window);
    EXPECT_NE(pageContext, nullptr);
    // The page composes in a context of its own, so the game's is left alone meanwhile.
    EXPECT_NE(pageContext, gameContext);

    Focus(false);
    // Back to -1, as the game had it; a higher count would leave the cursor visible over the game.
    EXPECT_EQ(Win::CursorDisplayCount(), -1);
    EXPECT_EQ(Win::ImmGetContext(window), gameContext);
    EXPECT_TRUE(gameSaw.empty());  // the focus message is the capture's own
}

TEST_F(OverlayInputTest, TheCursorLoopsStopAfterSixtyFourCalls) {
    struct Case {
        int startCount;
        bool focus;
        int endCount;
    };
    // ShowCursor moves a counter by one, and the cursor is visible from 0 up. Gaining focus counts
    // up to at least 0 and losing it counts down below 0, with 64 calls at the most: -100 + 64 =
    // -36 and 100 - 64 = 36. One call is made even when the goal is already met, which turns 3
    // into 4.
    const std::vector<Case> cases = {{-1, true, 0}, {-100, true, -36}, {3, true, 4}, {0, false, -1}, {100, false, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startCount) + (c.focus ? " gain" : " loss"));
        Win::ResetCursor();
        while (Win::CursorDisplayCount() < c.startCount) Win::ShowCursor(true);
        while (Win::CursorDisplayCount() > c.startCount) Win::ShowCursor(false);
        page.focused = !c.focus;  // the message always changes the focus here
        Focus(c.focus);
        EXPECT_EQ(Win::CursorDisplayCount(), c.endCount);
    }
}

TEST_F(OverlayInputTest, AStaleFocusMessageIsEatenWithoutEffect) {
    page.focused = true;
    Overlay::PostFocus(false);  // the page took the focus again before the message arrived
    Pump();
    // A loss acted upon would have taken the count to -1.
    EXPECT_EQ(Win::CursorDisplayCount(), 0);
    EXPECT_TRUE(gameSaw.empty());
    page.focused = false;
    Overlay::PostFocus(true);
    Pump();
    // A gain acted upon would have set the arrow; after the reset no cursor is set.
    EXPECT_EQ(Win::GetCursor(), nullptr);
}

TEST_F(OverlayInputTest, WhileFocusedTheGameCanNeitherConfineNorMoveTheCursor) {
    Focus(true);
    Win::RECT box{0, 0, 10, 10};
    // The call reports success to the game although nothing is confined, so the game has no
    // failure to react to.
    EXPECT_TRUE(Win::ClipCursor(&box));
    EXPECT_FALSE(Win::CursorClip().has_value());
    EXPECT_TRUE(Win::SetCursorPos(5, 5));
    Win::POINT at{};
    Win::GetCursorPos(&at);
    // The cursor is still where the reset put it, not at the 5 asked for.
    EXPECT_EQ(at.x, 0);

    Focus(false);
    // Without focus the same calls go through to the system, both to confine the cursor and, with
    // null, to free it.
    EXPECT_TRUE(Win::ClipCursor(&box));
    EXPECT_TRUE(Win::CursorClip().has_value());
    EXPECT_TRUE(Win::ClipCursor(nullptr));
    EXPECT_FALSE(Win::CursorClip().has_value());
    EXPECT_TRUE(Win::SetCursorPos(5, 6));
    Win::GetCursorPos(&at);
    EXPECT_EQ(at.y, 6);
}

TEST_F(OverlayInputTest, DetachingGivesBackTheProcedureAndTheCursorFunctions) {
    Overlay::DetachInput();
    // The very same procedure has to be back, not merely one that behaves alike.
    EXPECT_EQ(Win::GetWindowLongPtrW(window, Win::GWLP_WNDPROC), reinterpret_cast<intptr_t>(&GameProcedure));
    // Focus would block the confinement below if the cursor functions were still detoured.
    page.focused = true;
    Win::RECT box{0, 0, 10, 10};
    Win::ClipCursor(&box);
    EXPECT_TRUE(Win::CursorClip().has_value());
    Overlay::PostFocus(true);  // no window any more: nothing is posted
    // Reaches the game although the page's flag says focused, since nothing stands in between any
    // more.
    Send(Win::WM_KEYDOWN, 'W');
    EXPECT_EQ(gameSaw, std::vector<std::string>{"WM_KEYDOWN 87"});
    Overlay::DetachInput();  // harmless twice
}

TEST_F(OverlayInputTest, CompositionsAreComposedCommittedAndCancelled) {
    Focus(true);
    // Fetched after the focus change, because that gives the window another context. Text set on
    // the earlier one would not be found.
    Win::HIMC context = Win::ImmGetContext(window);
    struct Case {
        std::u16string composition;
        std::optional<int32_t> caret;
        std::u16string result;
        uint32_t message;
        LPARAM lParam;
        std::vector<std::string> page;
    };
    // The message's lParam says which strings to read. Without a caret the position falls to the
    // end of the text, 3 for "nih". With both bits set the finished "ni" is committed before "go"
    // is composed; the other way round the commit would come after the new composition.
    const std::vector<Case> cases = {
        {u"ni", 1, u"", Win::WM_IME_COMPOSITION, Win::GCS_COMPSTR, {"compose ni 1"}},
        {u"nih", std::nullopt, u"", Win::WM_IME_COMPOSITION, Win::GCS_COMPSTR, {"compose nih 3"}},
        {u"", std::nullopt, u"nihon", Win::WM_IME_COMPOSITION, Win::GCS_RESULTSTR, {"commit nihon"}},
        {u"go", 2, u"ni", Win::WM_IME_COMPOSITION, Win::GCS_RESULTSTR | Win::GCS_COMPSTR, {"commit ni", "compose go 2"}},
        {u"", std::nullopt, u"", Win::WM_IME_ENDCOMPOSITION, 0, {"cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.front());
        Win::SetImeComposition(context, c.composition, c.caret, c.result);
        TakeCalls();
        Send(c.message, 0, c.lParam);
        EXPECT_EQ(page.calls, c.page);
        EXPECT_TRUE(gameSaw.empty());
    }
    Win::ImmAssociateContext(window, nullptr);  // no context: the message goes on to the game
    TakeCalls();
    Send(Win::WM_IME_COMPOSITION, 0, Win::GCS_COMPSTR);
    EXPECT_TRUE(page.calls.empty());
    EXPECT_EQ(gameSaw.size(), 1u);
}

TEST_F(OverlayInputTest, KeysAndButtonsTheGameHoldsAreReleasedToItWhenThePageTakesFocus) {
    // The low 16 bits hold the repeat count and the next 8 the scan code, here 0x11.
    Send(Win::WM_KEYDOWN, 'W', 0x00110001);
    Send(Win::WM_KEYDOWN, 'W', 0x40110001);  // a repeat
    // Alt arrives as a system key, with bit 29 set and scan code 0x38.
    Send(Win::WM_SYSKEYDOWN, 0x12, 0x20380001);
    Send(Win::WM_LBUTTONDOWN, 1, Point(40, 30));
    Send(Win::WM_KEYDOWN, 'S', 0x001F0001);
    Send(Win::WM_KEYUP, 'S', static_cast<LPARAM>(0xC01F0001));  // let go before: nothing to release
    TakeCalls();
    Focus(true);
    std::vector<std::string> released = gameSaw;
    // Sorted, because the order in which held keys and buttons are let go is not promised.
    std::sort(released.begin(), released.end());
    // Each release is built from the press: scan code and count stay, and bits 30 and 31 are set,
    // so 0x00110001 becomes 0xC0110001. Alt is let go as a system key with bit 29 cleared. The
    // repeat of W adds no second release.
    EXPECT_EQ(released, (std::vector<std::string>{"WM_KEYUP 87 l" + std::to_string(0xC0110001u), "WM_LBUTTONUP 0",
                                                  "WM_SYSKEYUP 18 l" + std::to_string(0xC0380001u)}));
    TakeCalls();
    Send(Win::WM_KEYUP, 'W', static_cast<LPARAM>(0xC0110001));  // the real release now goes to the page
    EXPECT_TRUE(gameSaw.empty());
    TakeCalls();
    // Nothing was pressed in the game since, so the second gain finds nothing left to release.
    Focus(false);
    Focus(true);
    EXPECT_TRUE(gameSaw.empty());  // released once only
}

TEST_F(OverlayInputTest, KeysAndButtonsThePageHoldsAreReleasedToItWhenItLosesFocus) {
    // The same size as the client area, so positions pass unchanged.
    page.viewWidth = 1280;
    page.viewHeight = 720;
    struct Case {
        std::string how;
        bool byWindowFocus;
    };
    for (const Case& c : {Case{"the page's focus", false}, Case{"the window's focus", true}}) {
        SCOPED_TRACE(c.how);
        Focus(true);
        Send(Win::WM_KEYDOWN, 'A', 0x001E0001);
        Send(Win::WM_KEYDOWN, 'D', 0x00200001);
        // D is let go before the focus is lost and must not appear among the releases.
        Send(Win::WM_KEYUP, 'D', static_cast<LPARAM>(0xC0200001));
        Send(Win::WM_RBUTTONDOWN, 2, Point(300, 200));
        // The button's release is expected here, at the last known position, and not at (300, 200)
        // where it was pressed.
        Send(Win::WM_MOUSEMOVE, 2, Point(310, 210));
        ASSERT_EQ(Win::GetCapture(), window);
        TakeCalls();
        if (c.byWindowFocus) {
            // The window loses the keyboard while the page's flag stays set. In this case the
            // browser is also told that its focus is gone.
            Send(Win::WM_KILLFOCUS, 0);
        } else {
            Focus(false);
        }
        std::vector<std::string> released = page.calls;
        std::sort(released.begin(), released.end());
        std::vector<std::string> expected = {"click 310,210 m0 b2 up 1", "key 2 65 m0"};
        if (c.byWindowFocus) expected.push_back("focus 0");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(released, expected);
        // The capture taken by the press must end too, or the mouse would stay bound to this
        // window.
        EXPECT_EQ(Win::GetCapture(), nullptr);
        TakeCalls();
        // The page's own loss follows later and must not release the same key and button again. It
        // also leaves the page unfocused for the teardown.
        if (c.byWindowFocus) Focus(false);
        EXPECT_TRUE(page.calls.empty());  // released once only
    }
}

// A procedure call can be running on the window's thread while another thread detaches. The game's
// procedure is held inside such a call, and the order of two notes shows whether the detach waited
// for it.
TEST_F(OverlayInputTest, DetachingWaitsForAProcedureCallStillRunning) {
    std::atomic<Win::HWND> threadWindow{nullptr};
    std::vector<std::string> order;
    std::mutex orderMutex;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(orderMutex);
        order.push_back(what);
    };
    // Takes the capture off the fixture's window, so that it can be attached to the one made
    // below.
    Overlay::DetachInput();
    std::thread windowThread([&] {
        // Created on this thread because a window's messages go to the queue of the thread that
        // made it. The same thread destroys it, as the system requires.
        threadWindow = Win::CreateWindowExW(0, u"OverlayInputGame", u"", 0, nullptr);
        threadWindow.notify_all();
        Win::MSG message;
        while (Win::GetMessageW(&message, nullptr, 0, 0) > 0) Win::DispatchMessageW(&message);
        Win::DestroyWindow(threadWindow);
    });
    // Blocks until the window exists; the value stays null up to then.
    threadWindow.wait(nullptr);
    // Static, because a lambda used as a window procedure cannot capture anything.
    static std::function<void()> whenRestored;
    static std::atomic<bool> entered;
    // Statics keep their value when the test is run again in one process.
    entered = false;
    whenRestored = [&] { note("game call returned"); };
    Win::WNDPROC blocking = [](Win::HWND w, uint32_t, WPARAM, LPARAM) -> Win::LRESULT {
        // Holds the call until the capture gave the window its own procedure back.
        entered = true;
        entered.notify_all();
        // Ends only once the detach has given the window its procedure back. The detach therefore
        // has to do that first and wait afterwards; in the other order both threads would wait for
        // ever.
        while (Win::GetWindowLongPtrW(w, Win::GWLP_WNDPROC) == reinterpret_cast<intptr_t>(&Overlay::WndProc))
            std::this_thread::yield();
        whenRestored();
        return 0;
    };
    Win::SetWindowLongPtrW(threadWindow, Win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(blocking));
    // While the page is not ready the key goes on to the game, and so into the blocking procedure.
    page.ready = false;
    Overlay::AttachInput(threadWindow);
    Win::PostMessageW(threadWindow, Win::WM_KEYDOWN, 'W', 0);
    // Without this wait the detach could finish before the call began, and the test would prove
    // nothing.
    entered.wait(false);  // the capture's procedure is running
    Overlay::DetachInput();
    note("detached");
    Win::PostThreadMessageW(Win::GetWindowThreadProcessId(threadWindow, nullptr), Win::WM_QUIT, 0, 0);
    // The thread uses locals of this test by reference, so it must end before they go out of
    // scope.
    windowThread.join();
    // "detached" in front would mean that the detach returned while the capture's procedure was
    // still running.
    EXPECT_EQ(order, (std::vector<std::string>{"game call returned", "detached"}));
}

}  // namespace
