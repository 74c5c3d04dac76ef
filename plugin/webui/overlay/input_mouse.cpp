// The mouse, modifier and input method steps of the game window's procedure while the page has
// focus: client coordinates scaled to the view, click counts, wheel and leave, compositions.
#include <cstdlib>

#include "platform/win/cursor.h"
#include "platform/win/ime.h"
#include "platform/win/key_state.h"
#include "plugin/webui/overlay/input.h"

namespace Overlay {
namespace {

// These are the browser's own event flag values, one bit each, so KeyModifiers can or them
// together: Shift with its left key down is 2 | 1024.
constexpr uint32_t kCapsLockOn = 1, kShiftDown = 2, kControlDown = 4, kAltDown = 8;
constexpr uint32_t kLeftButtonDown = 16, kMiddleButtonDown = 32, kRightButtonDown = 64;
constexpr uint32_t kNumLockOn = 256, kKeypad = 512, kLeft = 1024, kRight = 2048;
constexpr Win::LPARAM kExtendedKey = 1 << 24;
constexpr Win::LPARAM kResultString = Win::GCS_RESULTSTR;
constexpr Win::LPARAM kCompositionString = Win::GCS_COMPSTR;

// What has to outlive a single message. The initial lastButton of -1 equals no button, so the
// first press after a reset counts as 1.
struct MouseState {
    int32_t lastButton = -1;
    int32_t lastCount = 1;
    int32_t lastX = 0;
    int32_t lastY = 0;
    // Milliseconds of the last press. Unsigned, so the difference to a later time stays right when
    // the 32-bit clock wraps.
    uint32_t lastTime = 0;
    bool leaveTracked = false;
};

MouseState mouse;  // window thread only

// The high bit is "down" and the low bit "toggled". GetKeyState answers as of the message being
// handled, not as of this instant.
bool Held(int key) { return (Win::GetKeyState(key) & 0x8000) != 0; }
bool Toggled(int key) { return (Win::GetKeyState(key) & 1) != 0; }

bool IsKeypadCode(uint32_t code) {
    return code == 12 || (code >= 33 && code <= 40) || code == 45 || code == 46 || (code >= 96 && code <= 107) ||
           (code >= 109 && code <= 111) || code == 144;
}

// The left and right keys of Shift, Control and Alt.
uint32_t Side(uint32_t keyCode) {
    // Each right key's code is one above its left one: 17 picks 0xA2, and 0xA3 is then its right
    // key. The range check below keeps the index inside the table.
    static constexpr int kLeftKey[] = {0xA0, 0xA2, 0xA4};
    if (keyCode < 16 || keyCode > 18) return 0;
    int left = kLeftKey[keyCode - 16];
    // Left wins when both keys are down.
    if (Held(left)) return kLeft;
    return Held(left + 1) ? kRight : 0;
}

// The cast to 16 signed bits keeps positions left of or above the window negative: 0xFFFD becomes
// -3.
int32_t LowWord(Win::LPARAM value) { return static_cast<int16_t>(value & 0xFFFF); }
int32_t HighWord(Win::LPARAM value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

// n / d to the nearest integer, halves away from zero.
int32_t DivideRounded(int64_t n, int64_t d) {
    // Rounds the magnitude and puts the sign back afterwards. 3 * 1280 / 1000 gives (3840 + 500) /
    // 1000 = 4. The divisor has to be positive.
    int64_t magnitude = (std::llabs(n) + d / 2) / d;
    return static_cast<int32_t>(n < 0 ? -magnitude : magnitude);
}

int32_t ButtonOf(uint32_t message) {
    switch (message) {
        case Win::WM_LBUTTONDOWN:
        case Win::WM_LBUTTONDBLCLK:
        case Win::WM_LBUTTONUP: return kButtonLeft;
        case Win::WM_MBUTTONDOWN:
        case Win::WM_MBUTTONDBLCLK:
        case Win::WM_MBUTTONUP: return kButtonMiddle;
        default: return kButtonRight;
    }
}

// Takes client coordinates, not view ones, because the system's double-click rectangle is measured
// in the window's pixels.
int32_t ClickCount(int32_t button, int32_t x, int32_t y) {
    uint32_t time = Win::GetMessageTime();
    bool again = button == mouse.lastButton && std::abs(x - mouse.lastX) <= Win::GetSystemMetrics(Win::SM_CXDOUBLECLK) / 2 &&
                 std::abs(y - mouse.lastY) <= Win::GetSystemMetrics(Win::SM_CYDOUBLECLK) / 2 &&
                 time - mouse.lastTime <= Win::GetDoubleClickTime();
    // A fourth quick click stays at 3.
    int32_t count = again ? std::min(mouse.lastCount + 1, 3) : 1;
    // The newest press becomes the one to compare with. The whole state is replaced, so
    // leaveTracked is carried over by hand.
    mouse = MouseState{button, count, x, y, time, mouse.leaveTracked};
    return count;
}

void Wheel(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so they are turned
    // into client ones before scaling.
    Win::POINT point{LowWord(lParam), HighWord(lParam)};
    Win::ScreenToClient(window, &point);
    Win::POINT view = ViewPoint(window, point);
    int32_t delta = HighWord(static_cast<Win::LPARAM>(wParam));
    bool vertical = message == Win::WM_MOUSEWHEEL;
    Page().SendMouseWheel(view.x, view.y, KeyModifiers(0, 0, false), vertical ? 0 : delta, vertical ? delta : 0);
}

std::u16string CompositionString(Win::HIMC context, uint32_t index) {
    // The first call asks for the size, in bytes rather than characters: 10 bytes make 5 units.
    // Zero and the negative error codes both give an empty string.
    int32_t bytes = Win::ImmGetCompositionStringW(context, index, nullptr, 0);
    if (bytes <= 0) return {};
    std::u16string text(static_cast<size_t>(bytes) / sizeof(char16_t), u'\0');
    Win::ImmGetCompositionStringW(context, index, text.data(), static_cast<uint32_t>(bytes));
    return text;
}

}  // namespace

Win::POINT ViewPoint(Win::HWND window, Win::POINT client) {
    Win::RECT area{};
    uint32_t viewWidth = 0, viewHeight = 0;
    Page().ViewSize(viewWidth, viewHeight);
    if (!Win::GetClientRect(window, &area) || area.right <= 0 || area.bottom <= 0 || viewWidth == 0 || viewHeight == 0)
        return client;
    // Widening comes first so that a negative x stays negative; multiplied as 32 bits with the
    // unsigned width it would wrap.
    return Win::POINT{DivideRounded(int64_t{client.x} * viewWidth, area.right),
                      DivideRounded(int64_t{client.y} * viewHeight, area.bottom)};
}

uint32_t KeyModifiers(uint32_t keyCode, Win::LPARAM lParam, bool keyEvent) {
    uint32_t flags = 0;
    if (Toggled(0x14)) flags |= kCapsLockOn;
    if (Held(0x10)) flags |= kShiftDown;
    if (Held(0x11)) flags |= kControlDown;
    if (Held(0x12)) flags |= kAltDown;
    if (Held(0x01)) flags |= kLeftButtonDown;
    if (Held(0x04)) flags |= kMiddleButtonDown;
    if (Held(0x02)) flags |= kRightButtonDown;
    if (Toggled(0x90)) flags |= kNumLockOn;
    // Mouse events end here: keypad and side describe the key of a key event.
    if (!keyEvent) return flags;
    if ((lParam & kExtendedKey) != 0 || IsKeypadCode(keyCode)) flags |= kKeypad;
    return flags | Side(keyCode);
}

bool OnMouse(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    Win::POINT client{LowWord(lParam), HighWord(lParam)};
    switch (message) {
        case Win::WM_MOUSEMOVE: {
            // A leave request is used up by one leave. Storing the call's result lets the next
            // move ask again after a failure.
            if (!mouse.leaveTracked) {
                Win::TRACKMOUSEEVENT track{sizeof(Win::TRACKMOUSEEVENT), Win::TME_LEAVE, window, 0};
                mouse.leaveTracked = Win::TrackMouseEvent(&track);
            }
            Win::POINT view = ViewPoint(window, client);
            Page().SendMouseMove(view.x, view.y, KeyModifiers(0, 0, false), false);
            return true;
        }
        case Win::WM_LBUTTONDOWN:
        case Win::WM_LBUTTONDBLCLK:
        case Win::WM_RBUTTONDOWN:
        case Win::WM_RBUTTONDBLCLK:
        case Win::WM_MBUTTONDOWN:
        case Win::WM_MBUTTONDBLCLK: {
            int32_t button = ButtonOf(message);
            int32_t count = ClickCount(button, client.x, client.y);
            // With the capture, a drag that leaves the window still delivers its moves and its
            // release here.
            Win::SetCapture(window);
            Win::POINT view = ViewPoint(window, client);
            Page().SendMouseClick(view.x, view.y, KeyModifiers(0, 0, false), button, false, count);
            return true;
        }
        case Win::WM_LBUTTONUP:
        case Win::WM_RBUTTONUP:
        case Win::WM_MBUTTONUP: {
            Win::ReleaseCapture();
            Win::POINT view = ViewPoint(window, client);
            Page().SendMouseClick(view.x, view.y, KeyModifiers(0, 0, false), ButtonOf(message), true, mouse.lastCount);
            return true;
        }
        case Win::WM_MOUSEWHEEL:
        case Win::WM_MOUSEHWHEEL: Wheel(window, message, wParam, lParam); return true;
        case Win::WM_MOUSELEAVE:
            mouse.leaveTracked = false;
            Page().SendMouseMove(0, 0, KeyModifiers(0, 0, false), true);
            return true;
        default: return false;
    }
}

bool OnImeComposition(Win::HWND window, uint32_t message, Win::LPARAM lParam) {
    switch (message) {
        // Swallowed so that the system does not open its own composition window over the page.
        case Win::WM_IME_STARTCOMPOSITION: return true;
        case Win::WM_IME_ENDCOMPOSITION: Page().ImeCancel(); return true;
        case Win::WM_IME_COMPOSITION: break;
        default: return false;
    }
    Win::HIMC context = Win::ImmGetContext(window);
    if (context == nullptr) return false;
    // One message can carry both strings: the finished text is committed before the next
    // composition is shown.
    if ((lParam & kResultString) != 0) Page().ImeCommit(CompositionString(context, Win::GCS_RESULTSTR));
    if ((lParam & kCompositionString) != 0) {
        std::u16string text = CompositionString(context, Win::GCS_COMPSTR);
        int32_t caret = Win::ImmGetCompositionStringW(context, Win::GCS_CURSORPOS, nullptr, 0);
        // A negative answer means no caret position was given, so the caret goes behind the text.
        Page().ImeCompose(text, caret < 0 ? static_cast<int32_t>(text.size()) : caret);
    }
    Win::ImmReleaseContext(window, context);
    return true;
}

void ResetMouseState() { mouse = MouseState{}; }

}  // namespace Overlay
