// The game window's input for the page: the subclassed window procedure, the focus message that
// switches cursor and input method, the cursor detours, and the keys and buttons each side holds,
// so that a focus change never leaves one of them believing a key is still down.
#include "plugin/webui/overlay/input.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "platform/win/clock.h"
#include "platform/win/cursor.h"
#include "platform/win/ime.h"
#include "platform/win/modules.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/overlay/overlay.h"

namespace Overlay {
namespace {

constexpr uint32_t kDrainMs = 2000;
constexpr int kCursorLoopLimit = 64;
constexpr Win::LPARAM kRepeatBit = 1 << 30;
constexpr uint32_t kF4 = 0x73, kF7 = 0x76, kF11 = 0x7A, kF12 = 0x7B;

using ClipCursorFunction = bool (*)(const Win::RECT*);
using SetCursorPosFunction = bool (*)(int, int);

// A key or button as a side got it: the message that pressed it and its lParam.
struct Press {
    uint32_t message;
    Win::WPARAM code;
    Win::LPARAM lParam;
    bool operator<(const Press& other) const { return code < other.code || (code == other.code && message < other.message); }
};

struct InputState {
    std::atomic<Win::HWND> window{nullptr};
    std::atomic<Win::WNDPROC> previous{nullptr};
    void* clipCursorTarget = nullptr;
    void* setCursorPosTarget = nullptr;
    std::atomic<ClipCursorFunction> clipCursor{nullptr};
    std::atomic<SetCursorPosFunction> setCursorPos{nullptr};
    std::atomic<int> inFlight{0};
    // Window thread only.
    Win::HIMC savedContext = nullptr;
    std::set<Press> heldByGame;
    std::set<Press> heldByPage;
    Win::POINT lastMouse{};
};

InputState& State() {
    static auto* state = new InputState();  // the window thread may outlive the plug-in's statics
    return *state;
}

thread_local int ownCalls = 0;

// Counts a procedure call as running for DetachInput's wait.
struct InFlight {
    InFlight() {
        ++ownCalls;
        ++State().inFlight;
    }
    ~InFlight() {
        --ownCalls;
        --State().inFlight;
        Win::WakeClockWaiters();
    }
};

bool IsKeyDown(uint32_t m) { return m == Win::WM_KEYDOWN || m == Win::WM_SYSKEYDOWN; }
bool IsKeyUp(uint32_t m) { return m == Win::WM_KEYUP || m == Win::WM_SYSKEYUP; }
bool IsButtonDown(uint32_t m) {
    return m == Win::WM_LBUTTONDOWN || m == Win::WM_LBUTTONDBLCLK || m == Win::WM_RBUTTONDOWN ||
           m == Win::WM_RBUTTONDBLCLK || m == Win::WM_MBUTTONDOWN || m == Win::WM_MBUTTONDBLCLK;
}
bool IsButtonUp(uint32_t m) { return m == Win::WM_LBUTTONUP || m == Win::WM_RBUTTONUP || m == Win::WM_MBUTTONUP; }
bool CarriesMousePoint(uint32_t m) { return m == Win::WM_MOUSEMOVE || IsButtonDown(m) || IsButtonUp(m); }

// The button's up message; its down messages share the button's slot.
uint32_t ButtonUp(uint32_t m) {
    if (m == Win::WM_LBUTTONDOWN || m == Win::WM_LBUTTONDBLCLK || m == Win::WM_LBUTTONUP) return Win::WM_LBUTTONUP;
    if (m == Win::WM_RBUTTONDOWN || m == Win::WM_RBUTTONDBLCLK || m == Win::WM_RBUTTONUP) return Win::WM_RBUTTONUP;
    return Win::WM_MBUTTONUP;
}

int32_t PageButton(uint32_t up) {
    if (up == Win::WM_LBUTTONUP) return kButtonLeft;
    return up == Win::WM_RBUTTONUP ? kButtonRight : kButtonMiddle;
}

// Keeps what a side holds: keys by code, buttons by their up message.
void Track(std::set<Press>& held, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    if (IsKeyDown(message)) held.insert({message, wParam, lParam});
    if (IsKeyUp(message)) std::erase_if(held, [&](const Press& p) { return IsKeyDown(p.message) && p.code == wParam; });
    if (IsButtonDown(message)) held.insert({ButtonUp(message), 0, lParam});
    if (IsButtonUp(message)) held.erase({message, 0, 0});
}

Win::LRESULT PassOn(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    InputState& s = State();
    Track(s.heldByGame, message, wParam, lParam);
    return Win::CallWindowProcW(s.previous.load(), window, message, wParam, lParam);
}

// The page took the keyboard and mouse: the game gets the release of all it holds.
void ReleaseHeldByGame(Win::HWND window) {
    InputState& s = State();
    std::set<Press> held = std::move(s.heldByGame);
    s.heldByGame.clear();
    for (const Press& press : held) {
        if (IsButtonUp(press.message)) {
            Win::CallWindowProcW(s.previous.load(), window, press.message, 0, press.lParam);
            continue;
        }
        uint32_t up = press.message == Win::WM_SYSKEYDOWN ? Win::WM_SYSKEYUP : Win::WM_KEYUP;
        Win::LPARAM lParam = (press.lParam & 0x01FF0000) | 0xC0000001;  // scan code, extended bit, one release
        Win::CallWindowProcW(s.previous.load(), window, up, press.code, lParam);
    }
}

// The page lost the keyboard and mouse: the browser gets the release of all it holds.
void ReleaseHeldByPage(Win::HWND window) {
    InputState& s = State();
    std::set<Press> held = std::move(s.heldByPage);
    s.heldByPage.clear();
    bool hadButton = false;
    for (const Press& press : held) {
        if (IsButtonUp(press.message)) {
            hadButton = true;
            Win::POINT view = ViewPoint(window, s.lastMouse);
            Page().SendMouseClick(view.x, view.y, KeyModifiers(0, 0, false), PageButton(press.message), true, 1);
            continue;
        }
        auto code = static_cast<uint32_t>(press.code);
        Page().SendKey(kKeyUp, static_cast<int32_t>(code), static_cast<int32_t>(press.lParam | 0xC0000000),
                       KeyModifiers(code, press.lParam, true));
    }
    if (hadButton && Win::GetCapture() == window) Win::ReleaseCapture();
}

void ShowCursorUntil(bool show) {
    for (int call = 0; call < kCursorLoopLimit; ++call) {
        int count = Win::ShowCursor(show);
        if (show ? count >= 0 : count < 0) return;
    }
}

Win::LRESULT OnFocusMessage(Win::HWND window, Win::WPARAM wParam) {
    bool focus = wParam != 0;
    if (focus != Page().IsFocused()) return 0;  // stale: the focus changed again since
    InputState& s = State();
    if (!focus) {
        ShowCursorUntil(false);
        Win::ImmAssociateContext(window, s.savedContext);
        s.savedContext = nullptr;
        ReleaseHeldByPage(window);
        return 0;
    }
    ShowCursorUntil(true);
    ClipCursorFunction clip = s.clipCursor.load();
    clip ? clip(nullptr) : Win::ClipCursor(nullptr);
    Win::SetCursor(Win::LoadCursorW(nullptr, Win::IDC_ARROW));
    s.savedContext = Win::ImmAssociateContext(window, nullptr);
    Win::ImmAssociateContextEx(window, nullptr, Win::IACE_DEFAULT);
    ReleaseHeldByGame(window);
    return 0;
}

bool GameHolds(Win::WPARAM code) {
    const std::set<Press>& held = State().heldByGame;
    return std::any_of(held.begin(), held.end(), [code](const Press& p) { return IsKeyDown(p.message) && p.code == code; });
}

// F11, F7 and F12 while the browser is ready; true when the message is eaten. F7 (and F12 in
// developer mode) is the interface's key: its repeats and its release go where its press went,
// so that neither the game nor the page sees a key that went down elsewhere, and a press the
// game got before the browser was ready is let go in the game too.
bool OnGlobalKey(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    if (message != Win::WM_KEYDOWN && message != Win::WM_KEYUP) return false;
    bool firstPress = message == Win::WM_KEYDOWN && (lParam & kRepeatBit) == 0;
    PageInput& page = Page();
    if (wParam == kF11) {
        if (firstPress) page.RequestShot("f11");
        return false;
    }
    bool interfaceKey = wParam == kF7 || (wParam == kF12 && page.IsDevMode());
    if (!interfaceKey) return false;
    if (!firstPress) return !GameHolds(wParam);
    if (wParam == kF7) {
        page.Emit("demo:toggle", "{}");
    } else {
        page.ShowDevTools();
    }
    return true;
}

Win::LRESULT OnFocusedMessage(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    InputState& s = State();
    PageInput& page = Page();
    switch (message) {
        case Win::WM_SETFOCUS:
        case Win::WM_KILLFOCUS:
            if (message == Win::WM_KILLFOCUS) ReleaseHeldByPage(window);
            page.SetBrowserFocus(message == Win::WM_SETFOCUS);
            return PassOn(window, message, wParam, lParam);
        case Win::WM_SETCURSOR:
            if ((lParam & 0xFFFF) != Win::HTCLIENT) return PassOn(window, message, wParam, lParam);
            Win::SetCursor(Win::LoadCursorW(nullptr, Win::IDC_ARROW));
            return 1;
        case Win::WM_INPUT: return Win::DefWindowProcW(window, message, wParam, lParam);
        case Win::WM_KEYDOWN:
        case Win::WM_SYSKEYDOWN:
            if (message == Win::WM_SYSKEYDOWN && wParam == kF4) return PassOn(window, message, wParam, lParam);
            [[fallthrough]];
        case Win::WM_KEYUP:
        case Win::WM_SYSKEYUP:
        case Win::WM_CHAR:
        case Win::WM_SYSCHAR: {
            auto code = static_cast<uint32_t>(wParam);
            int32_t type = IsKeyDown(message) ? kKeyDown : IsKeyUp(message) ? kKeyUp : kKeyChar;
            Track(s.heldByPage, message, wParam, lParam);
            // A character is no key code: only its message's extended bit can mark the keypad.
            uint32_t modifiers = KeyModifiers(type == kKeyChar ? 0 : code, lParam, true);
            page.SendKey(type, static_cast<int32_t>(code), static_cast<int32_t>(lParam), modifiers);
            return 0;
        }
        default: break;
    }
    if (OnMouse(window, message, wParam, lParam)) {
        Track(s.heldByPage, message, wParam, lParam);
        return 0;
    }
    if (OnImeComposition(window, message, lParam)) return 0;
    return PassOn(window, message, wParam, lParam);
}

}  // namespace

uint32_t FocusMessage() {
    static const uint32_t id = Win::RegisterWindowMessageW(u"VantorelWebUIFocus");
    return id;
}

Win::LRESULT WndProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    InFlight running;
    if (message == FocusMessage()) return OnFocusMessage(window, wParam);
    if (CarriesMousePoint(message)) State().lastMouse = Win::POINT{static_cast<int16_t>(lParam & 0xFFFF),
                                                                   static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
    PageInput& page = Page();
    if (!page.IsReady()) return PassOn(window, message, wParam, lParam);
    if (OnGlobalKey(message, wParam, lParam)) return 0;
    if (page.IsFocused()) return OnFocusedMessage(window, message, wParam, lParam);
    return PassOn(window, message, wParam, lParam);
}

bool ClipCursorDetour(const Win::RECT* rect) {
    if (rect != nullptr && Page().IsFocused()) return true;
    ClipCursorFunction displaced = State().clipCursor.load();
    return displaced ? displaced(rect) : false;
}

bool SetCursorPosDetour(int x, int y) {
    if (Page().IsFocused()) return true;
    SetCursorPosFunction displaced = State().setCursorPos.load();
    return displaced ? displaced(x, y) : false;
}

void AttachInput(Win::HWND window) {
    InputState& s = State();
    ResetMouseState();
    s.heldByGame.clear();
    s.heldByPage.clear();
    s.window = window;
    auto previous = Win::SetWindowLongPtrW(window, Win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&WndProc));
    s.previous = reinterpret_cast<Win::WNDPROC>(previous);
    Win::HMODULE user32 = Win::GetModuleHandle("user32.dll");
    void* clip = Win::GetProcAddress(user32, "ClipCursor");
    void* position = Win::GetProcAddress(user32, "SetCursorPos");
    void* displaced = nullptr;
    if (clip && Vantorel::AttachDetour(clip, reinterpret_cast<void*>(&ClipCursorDetour), &displaced)) {
        s.clipCursorTarget = clip;
        s.clipCursor = reinterpret_cast<ClipCursorFunction>(displaced);
    }
    if (position && Vantorel::AttachDetour(position, reinterpret_cast<void*>(&SetCursorPosDetour), &displaced)) {
        s.setCursorPosTarget = position;
        s.setCursorPos = reinterpret_cast<SetCursorPosFunction>(displaced);
    }
    WebUI::Log("input attached");
}

// Gives the window its procedure back, then waits (bounded) until no call is inside ours: a call
// that began before may still hand a message to the saved procedure.
void DetachInput() {
    InputState& s = State();
    Win::HWND window = s.window.exchange(nullptr);
    if (window && s.previous.load()) Win::SetWindowLongPtrW(window, Win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(s.previous.load()));
    for (void** target : {&s.clipCursorTarget, &s.setCursorPosTarget}) {
        if (*target) Vantorel::DetachDetour(*target);
        *target = nullptr;
    }
    int own = ownCalls;
    if (!Win::WaitOnClock(kDrainMs, [&] { return s.inFlight.load() == own; })) {
        WebUI::Log("input: a window procedure call is still running, its state is kept");
        return;
    }
    s.previous = nullptr;
    s.clipCursor = nullptr;
    s.setCursorPos = nullptr;
}

void PostFocus(bool focus) {
    Win::HWND window = State().window.load();
    if (window) Win::PostMessageW(window, FocusMessage(), focus ? 1 : 0, 0);
}

}  // namespace Overlay
