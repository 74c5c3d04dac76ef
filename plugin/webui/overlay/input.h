#pragma once
// Inside the game window's input capture: what it asks of the page and the browser (a seam, so
// that a test can record the calls and set the page's flags), and the steps of its window
// procedure. The capture runs on the game's window thread; the cursor detours on any thread.
#include <cstdint>
#include <string>

#include "platform/win/window_messages.h"

namespace Overlay {

class PageInput {
public:
    virtual ~PageInput() = default;
    virtual bool IsFocused() = 0;
    virtual bool IsReady() = 0;
    virtual bool IsDevMode() = 0;
    virtual void ViewSize(uint32_t& width, uint32_t& height) = 0;
    virtual void ShowDevTools() = 0;
    virtual void Emit(const std::string& name, const std::string& payload) = 0;
    virtual void RequestShot(const std::string& tag) = 0;
    virtual void SetBrowserFocus(bool focus) = 0;
    virtual void SendKey(int32_t type, int32_t keyCode, int32_t nativeCode, uint32_t modifiers) = 0;
    virtual void SendMouseClick(int32_t x, int32_t y, uint32_t modifiers, int32_t button, bool up, int32_t count) = 0;
    virtual void SendMouseMove(int32_t x, int32_t y, uint32_t modifiers, bool leave) = 0;
    virtual void SendMouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t deltaX, int32_t deltaY) = 0;
    virtual void ImeCompose(const std::u16string& text, int32_t caret) = 0;
    virtual void ImeCommit(const std::u16string& text) = 0;
    virtual void ImeCancel() = 0;
};

// The web interface and its browser, unless a test put its recorder in their place.
PageInput& Page();
// Null brings the web interface back. Not while the window thread runs the procedure.
void SetPageInputForTesting(PageInput* page);

inline constexpr int32_t kKeyDown = 0;
inline constexpr int32_t kKeyUp = 2;
inline constexpr int32_t kKeyChar = 3;
inline constexpr int32_t kButtonLeft = 0;
inline constexpr int32_t kButtonMiddle = 1;
inline constexpr int32_t kButtonRight = 2;

// The id of the registered message "VantorelWebUIFocus".
uint32_t FocusMessage();
Win::LRESULT WndProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
bool ClipCursorDetour(const Win::RECT* rect);
bool SetCursorPosDetour(int x, int y);

// The browser's event flags of the held modifiers and buttons; the key flags (keypad, left,
// right) only for a key event.
uint32_t KeyModifiers(uint32_t keyCode, Win::LPARAM lParam, bool keyEvent);
// The mouse and input method steps of the procedure while the page has focus: true when handled.
bool OnMouse(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);
bool OnImeComposition(Win::HWND window, uint32_t message, Win::LPARAM lParam);
// Client coordinates scaled to the view's pixels (unscaled while either size is unknown).
Win::POINT ViewPoint(Win::HWND window, Win::POINT client);
// Forgets the click and leave tracking (a new attach starts from none).
void ResetMouseState();

}  // namespace Overlay
