#pragma once
// The mouse cursor of the machine: its display count, confinement, position and shape, the
// window that captured the mouse, leave tracking and the double-click time. ClipCursor and
// SetCursorPos are exports of "user32.dll" (modules.h) behind detourable code stubs, so a
// detour attached to the export's address also catches every call of the functions below.
// The host's side reads the state back and moves the mouse out of a window. Every function is
// safe on any thread.
#include <cstdint>
#include <optional>

#include "platform/win/window_messages.h"

namespace Win {

struct CursorRecord;
using HCURSOR = CursorRecord*;

// MAKEINTRESOURCE(32512)
inline const char16_t* const IDC_ARROW = reinterpret_cast<const char16_t*>(uintptr_t{32512});

inline constexpr uint32_t TME_LEAVE = 0x2;

struct TRACKMOUSEEVENT {
    uint32_t cbSize;
    uint32_t dwFlags;
    HWND hwndTrack;
    uint32_t dwHoverTime;
};

// Adds 1 (show) or -1 to the display count and returns the new count; the cursor shows while
// the count is 0 or more. The count starts at 0.
int ShowCursor(bool show);

// Confines the cursor to the rectangle; null frees it.
bool ClipCursor(const RECT* rect);
bool SetCursorPos(int x, int y);
bool GetCursorPos(POINT* point);

// IDC_ARROW with a null instance: the system's arrow; null for anything else.
HCURSOR LoadCursorW(void* instance, const char16_t* name);
// Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Returns the window that had the capture before.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

// TME_LEAVE: the window gets one WM_MOUSELEAVE when the mouse leaves it next.
bool TrackMouseEvent(TRACKMOUSEEVENT* request);

// 500 ms.
uint32_t GetDoubleClickTime();

// The host's side.
int CursorDisplayCount();
std::optional<RECT> CursorClip();
// The mouse leaves the window: posts WM_MOUSELEAVE when one was asked for.
void MoveMouseOutOf(HWND window);
// Back to the start: count 0, no clip, at (0, 0), no cursor shape, no capture.
void ResetCursor();

}  // namespace Win
