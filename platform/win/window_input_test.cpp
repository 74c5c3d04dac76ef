/*
 * Drives the window, cursor and input method functions of platform/win through a real window and
 * checks what reaches its procedure. The fixture registers a class whose procedure records every
 * message, creates a window for each test and drains the thread's queue afterwards. A posted
 * message only waits in the queue until Pump, or a loop of the test's own, takes and dispatches
 * it, so the records stay empty until then. They are file-wide because a window procedure is a
 * plain function pointer, and SetUp empties them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/code_stub.h"
#include "platform/win/clock.h"
#include "platform/win/cursor.h"
#include "platform/win/ime.h"
#include "platform/win/modules.h"
#include "platform/win/window_messages.h"

namespace {

struct Seen {
    Win::HWND window;
    uint32_t message;
    Win::WPARAM wParam;
    Win::LPARAM lParam;
    uint32_t time;
};

std::vector<Seen> seenByGame;
std::vector<uint32_t> seenBySubclass;
// What Subclass forwards to. It has to be filled from SetWindowLongPtrW before a message is
// dispatched to Subclass, since CallWindowProcW answers 0 for null and the game would see nothing.
Win::WNDPROC gameProcedure = nullptr;

Win::LRESULT GameProcedure(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    // GetMessageTime gives the time of the message this thread took last, so it is asked here,
    // before the next take replaces it.
    seenByGame.push_back({window, message, wParam, lParam, Win::GetMessageTime()});
    return 7;
}

// Eats WM_CHAR and hands every other message to the game.
Win::LRESULT Subclass(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    seenBySubclass.push_back(message);
    if (message == Win::WM_CHAR) return 1;
    return Win::CallWindowProcW(gameProcedure, window, message, wParam, lParam);
}

class WindowInputTest : public testing::Test {
protected:
    void SetUp() override {
        seenByGame.clear();
        seenBySubclass.clear();
        // The cursor test counts shows from 0 and expects no earlier shape, so state from a
        // previous test must go.
        Win::ResetCursor();
        Win::WNDCLASSW game{0, &GameProcedure, nullptr, u"InputTestGame"};
        // No test here unregisters the class, so later tests get 0 from this call and their
        // windows run the procedure registered the first time.
        Win::RegisterClassW(&game);
        window = Win::CreateWindowExW(0, u"InputTestGame", u"Game", Win::WS_VISIBLE, nullptr);
    }
    void TearDown() override {
        Win::DestroyWindow(window);
        // The queue belongs to the thread and outlives the window, so messages a test left behind
        // are thrown away here without dispatch; the next test would otherwise find them.
        Win::MSG left;
        while (Win::PeekMessageW(&left, nullptr, 0, 0, Win::PM_REMOVE)) {
        }
    }

    // Dispatches everything that waits in this thread's queue.
    void Pump() {
        Win::MSG message;
        while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE)) Win::DispatchMessageW(&message);
    }

    Win::HWND window = nullptr;
};

TEST_F(WindowInputTest, TheClassProcedureGetsPostedMessagesInOrderWithTheirTime) {
    // From here the test moves the clock by hand, which makes the gap between the two tick stamps
    // exact.
    Win::DriveSteadyClock();
    ASSERT_TRUE(Win::PostMessageW(window, Win::WM_KEYDOWN, 87, 0x00110001));
    // 250,000,000 ns are 250 ms, the unit of the message time. Both messages are taken only after
    // this step, so the difference of 250 shows that the stamp is set on posting and not on
    // taking.
    Win::AdvanceSteadyClock(250'000'000);
    ASSERT_TRUE(Win::PostMessageW(window, Win::WM_KEYUP, 87, static_cast<Win::LPARAM>(0xC0110001)));
    Pump();
    // Released before the first ASSERT below, because a failed ASSERT leaves the test at once and
    // would leave the clock driven for the tests after it.
    Win::ReleaseSteadyClock();
    ASSERT_EQ(seenByGame.size(), 2u);
    EXPECT_EQ(seenByGame[0].message, Win::WM_KEYDOWN);
    EXPECT_EQ(seenByGame[0].wParam, 87u);
    EXPECT_EQ(seenByGame[0].lParam, 0x00110001);
    EXPECT_EQ(seenByGame[1].message, Win::WM_KEYUP);
    EXPECT_EQ(seenByGame[1].time - seenByGame[0].time, 250u);
    EXPECT_EQ(seenByGame[0].window, window);
}

TEST_F(WindowInputTest, ASubclassSeesEverythingFirstAndIsUndoneByPuttingTheOldProcedureBack) {
    gameProcedure = reinterpret_cast<Win::WNDPROC>(
        Win::SetWindowLongPtrW(window, Win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Subclass)));
    ASSERT_EQ(gameProcedure, &GameProcedure);
    EXPECT_EQ(Win::GetWindowLongPtrW(window, Win::GWLP_WNDPROC), reinterpret_cast<intptr_t>(&Subclass));
    Win::PostMessageW(window, Win::WM_CHAR, 'a', 0);
    Win::PostMessageW(window, Win::WM_KEYDOWN, 65, 0);
    Pump();
    EXPECT_EQ(seenBySubclass, (std::vector<uint32_t>{Win::WM_CHAR, Win::WM_KEYDOWN}));
    ASSERT_EQ(seenByGame.size(), 1u);
    EXPECT_EQ(seenByGame[0].message, Win::WM_KEYDOWN);

    Win::SetWindowLongPtrW(window, Win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(gameProcedure));
    Win::PostMessageW(window, Win::WM_CHAR, 'b', 0);
    Pump();
    // Still 2: the third message went straight to the game, even though it is a WM_CHAR.
    EXPECT_EQ(seenBySubclass.size(), 2u);
    ASSERT_EQ(seenByGame.size(), 2u);
    EXPECT_EQ(seenByGame[1].wParam, static_cast<Win::WPARAM>('b'));
}

TEST_F(WindowInputTest, AWindowOfAnUnknownClassRunsTheDefaultProcedure) {
    Win::HWND plain = Win::CreateWindowExW(0, u"NoSuchClass", u"", 0, nullptr);
    EXPECT_EQ(Win::GetWindowLongPtrW(plain, Win::GWLP_WNDPROC), reinterpret_cast<intptr_t>(&Win::DefWindowProcW));
    Win::WNDCLASSW again{0, &GameProcedure, nullptr, u"InputTestGame"};
    EXPECT_EQ(Win::RegisterClassW(&again), 0);  // registered by SetUp already
    Win::DestroyWindow(plain);
    // A destroyed window has no thread to post to and no procedure to replace, so both calls
    // report failure through their zero value.
    EXPECT_FALSE(Win::PostMessageW(plain, Win::WM_CHAR, 'a', 0));
    EXPECT_EQ(Win::SetWindowLongPtrW(plain, Win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Subclass)), 0);
}

TEST_F(WindowInputTest, TheWindowThreadsLoopEndsAtTheQuitMessage) {
    std::vector<uint32_t> received;
    // Atomic so that the test thread can sleep on it until the loop thread has stored its window.
    std::atomic<Win::HWND> threadWindow{nullptr};
    std::thread loop([&] {
        threadWindow = Win::CreateWindowExW(0, u"InputTestGame", u"", 0, nullptr);
        threadWindow.notify_all();
        Win::MSG message;
        while (Win::GetMessageW(&message, nullptr, 0, 0) > 0) {
            received.push_back(message.message);
            Win::DispatchMessageW(&message);
        }
        // GetMessageW has filled in the quit message too, although it returned 0, so the exit code
        // can be read from it.
        received.push_back(static_cast<uint32_t>(message.wParam));
    });
    // Returns once the value is no longer null; posting earlier would name no window and lose the
    // messages.
    threadWindow.wait(nullptr);
    Win::PostMessageW(threadWindow, Win::WM_MOUSEMOVE, 0, 0);
    Win::PostMessageW(threadWindow, Win::WM_LBUTTONDOWN, 1, 0);
    // Thread id 0 is refused, so this quit reaches nobody and the loop goes on.
    EXPECT_FALSE(Win::PostThreadMessageW(0, Win::WM_QUIT, 3, 0));
    Win::PostThreadMessageW(Win::GetWindowThreadProcessId(threadWindow, nullptr), Win::WM_QUIT, 3, 0);
    // received and seenByGame are written by the loop thread; after the join they can be read
    // without a lock.
    loop.join();
    EXPECT_EQ(received, (std::vector<uint32_t>{Win::WM_MOUSEMOVE, Win::WM_LBUTTONDOWN, 3}));
    EXPECT_EQ(seenByGame.size(), 2u);
    Win::DestroyWindow(threadWindow);
}

TEST_F(WindowInputTest, PeekLeavesAMessageWhenAskedAndFiltersByRange) {
    Win::PostMessageW(window, Win::WM_MOUSEMOVE, 0, 0);
    Win::PostMessageW(window, Win::WM_KEYDOWN, 1, 0);
    Win::MSG message;
    // WM_MOUSEMOVE, 0x0200, lies outside 0x0100..0x0101 and is skipped although it is first.
    // PM_NOREMOVE leaves the key message in place, so the unfiltered takes below still give both
    // in posting order.
    ASSERT_TRUE(Win::PeekMessageW(&message, window, Win::WM_KEYDOWN, Win::WM_KEYUP, Win::PM_NOREMOVE));
    EXPECT_EQ(message.message, Win::WM_KEYDOWN);
    ASSERT_TRUE(Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE));
    EXPECT_EQ(message.message, Win::WM_MOUSEMOVE);
    ASSERT_TRUE(Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE));
    EXPECT_EQ(message.message, Win::WM_KEYDOWN);
    EXPECT_FALSE(Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE));
}

TEST_F(WindowInputTest, RegisteredMessagesShareAnIdPerNameWithoutRegardToCase) {
    uint32_t focus = Win::RegisterWindowMessageW(u"InputTestFocus");
    EXPECT_GE(focus, 0xC000u);
    EXPECT_LE(focus, 0xFFFFu);
    // Both spellings fold to inputtestfocus and so find the same entry.
    EXPECT_EQ(Win::RegisterWindowMessageW(u"inputtestFOCUS"), focus);
    EXPECT_NE(Win::RegisterWindowMessageW(u"InputTestOther"), focus);
    EXPECT_EQ(Win::RegisterWindowMessageW(u""), 0u);
}

TEST_F(WindowInputTest, TheClientAreaGivesItsSizeAndTurnsScreenPointsIntoClientPoints) {
    ASSERT_TRUE(Win::PlaceClientArea(window, Win::RECT{100, 50, 1380, 770}));
    Win::RECT client{};
    ASSERT_TRUE(Win::GetClientRect(window, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);
    struct Case {
        Win::POINT screen;
        Win::POINT client;
    };
    // Each point loses the area's corner (100, 50): the corner itself becomes (0, 0), (600, 380)
    // becomes (500, 330), and (90, 40), left of and above the area, goes negative instead of being
    // clamped.
    for (const Case& c : {Case{{100, 50}, {0, 0}}, Case{{600, 380}, {500, 330}}, Case{{90, 40}, {-10, -10}}}) {
        Win::POINT point = c.screen;
        ASSERT_TRUE(Win::ScreenToClient(window, &point));
        EXPECT_EQ(point.x, c.client.x);
        EXPECT_EQ(point.y, c.client.y);
    }
    EXPECT_EQ(Win::GetSystemMetrics(Win::SM_CXDOUBLECLK), 4);
    EXPECT_EQ(Win::GetSystemMetrics(Win::SM_CYDOUBLECLK), 4);
}

TEST_F(WindowInputTest, TheCursorCountsItsShowsAndKeepsClipPositionShapeAndCapture) {
    // ShowCursor answers the count after the change: from 0 to -1, -2 and back to -1, so one show
    // does not undo two hides.
    EXPECT_EQ(Win::ShowCursor(false), -1);
    EXPECT_EQ(Win::ShowCursor(false), -2);
    EXPECT_EQ(Win::ShowCursor(true), -1);
    EXPECT_EQ(Win::CursorDisplayCount(), -1);

    Win::RECT box{10, 20, 30, 40};
    ASSERT_TRUE(Win::ClipCursor(&box));
    ASSERT_TRUE(Win::CursorClip().has_value());
    EXPECT_EQ(Win::CursorClip()->right, 30);
    ASSERT_TRUE(Win::ClipCursor(nullptr));
    EXPECT_FALSE(Win::CursorClip().has_value());

    ASSERT_TRUE(Win::SetCursorPos(640, 360));
    Win::POINT at{};
    ASSERT_TRUE(Win::GetCursorPos(&at));
    EXPECT_EQ(at.x, 640);
    EXPECT_EQ(at.y, 360);

    Win::HCURSOR arrow = Win::LoadCursorW(nullptr, Win::IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(Win::LoadCursorW(nullptr, u"Custom"), nullptr);
    EXPECT_EQ(Win::SetCursor(arrow), nullptr);
    EXPECT_EQ(Win::GetCursor(), arrow);

    EXPECT_EQ(Win::SetCapture(window), nullptr);
    EXPECT_EQ(Win::GetCapture(), window);
    EXPECT_TRUE(Win::ReleaseCapture());
    EXPECT_EQ(Win::GetCapture(), nullptr);
}

using ClipCursorFunction = bool (*)(const Win::RECT*);
// Filled by AttachDetour with the way to the displaced function; the detour needs it to pass a
// call on.
ClipCursorFunction displacedClip = nullptr;
int clipDetourCalls = 0;

// Swallows a clip to a rectangle by claiming success, and lets the release, a null rectangle,
// through to the displaced function.
bool ClipCursorDetour(const Win::RECT* rect) {
    ++clipDetourCalls;
    return rect ? true : displacedClip(rect);
}

TEST_F(WindowInputTest, ADetourOnTheExportedClipCursorCatchesTheGamesCalls) {
    Win::HMODULE user32 = Win::GetModuleHandle("USER32.dll");
    ASSERT_NE(user32, nullptr);
    void* clip = Win::GetProcAddress(user32, "ClipCursor");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(Win::GetProcAddress(user32, "SetCursorPos"), nullptr);
    ASSERT_TRUE(Engine::AttachDetour(clip, reinterpret_cast<void*>(&ClipCursorDetour),
                                     reinterpret_cast<void**>(&displacedClip)));
    Win::RECT box{0, 0, 5, 5};
    EXPECT_TRUE(Win::ClipCursor(&box));
    EXPECT_FALSE(Win::CursorClip().has_value());  // eaten by the detour
    ASSERT_TRUE(Engine::DetachDetour(clip));
    EXPECT_TRUE(Win::ClipCursor(&box));
    EXPECT_TRUE(Win::CursorClip().has_value());
    EXPECT_EQ(clipDetourCalls, 1);
}

TEST_F(WindowInputTest, LeaveTrackingPostsOneMouseLeave) {
    Win::MoveMouseOutOf(window);  // nobody asked
    Win::TRACKMOUSEEVENT track{sizeof(Win::TRACKMOUSEEVENT), Win::TME_LEAVE, window, 0};
    ASSERT_TRUE(Win::TrackMouseEvent(&track));
    Win::MoveMouseOutOf(window);
    Win::MoveMouseOutOf(window);  // asked once, told once
    Pump();
    ASSERT_EQ(seenByGame.size(), 1u);
    EXPECT_EQ(seenByGame[0].message, Win::WM_MOUSELEAVE);
}

TEST_F(WindowInputTest, ContextsCanBeTakenAwayAndTheDefaultOneComesBack) {
    Win::HIMC own = Win::ImmGetContext(window);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Win::ImmAssociateContext(window, nullptr), own);  // a game that keeps the input method away
    EXPECT_EQ(Win::ImmGetContext(window), nullptr);
    ASSERT_TRUE(Win::ImmAssociateContextEx(window, nullptr, Win::IACE_DEFAULT));
    EXPECT_EQ(Win::ImmGetContext(window), own);
    Win::HIMC other = Win::ImmCreateContext();
    EXPECT_EQ(Win::ImmAssociateContext(window, other), own);
    EXPECT_EQ(Win::ImmGetContext(window), other);
    EXPECT_TRUE(Win::ImmReleaseContext(window, other));
}

TEST_F(WindowInputTest, CompositionStringsGiveTheirSizeAndBytesAndTheCaret) {
    Win::HIMC context = Win::ImmGetContext(window);
    Win::SetImeComposition(context, u"\u306b\u307b", 1, u"\u65e5");
    // Sizes are in bytes: two UTF-16 units make 4. A null buffer asks for the size alone.
    EXPECT_EQ(Win::ImmGetCompositionStringW(context, Win::GCS_COMPSTR, nullptr, 0), 4);
    char16_t text[4] = {};
    EXPECT_EQ(Win::ImmGetCompositionStringW(context, Win::GCS_COMPSTR, text, sizeof text), 4);
    EXPECT_EQ(std::u16string(text, 2), u"\u306b\u307b");
    EXPECT_EQ(Win::ImmGetCompositionStringW(context, Win::GCS_RESULTSTR, text, 2), 2);  // cut to the room
    EXPECT_EQ(text[0], u'\u65e5');
    EXPECT_EQ(Win::ImmGetCompositionStringW(context, Win::GCS_CURSORPOS, nullptr, 0), 1);
    // No caret is given here, and a missing caret is reported as IMM_ERROR_NODATA, which keeps it
    // apart from position 0.
    Win::SetImeComposition(context, u"x", std::nullopt, u"");
    EXPECT_EQ(Win::ImmGetCompositionStringW(context, Win::GCS_CURSORPOS, nullptr, 0), Win::IMM_ERROR_NODATA);
    EXPECT_EQ(Win::ImmGetCompositionStringW(nullptr, Win::GCS_COMPSTR, nullptr, 0), Win::IMM_ERROR_NODATA);
}

}  // namespace
