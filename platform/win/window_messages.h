#pragma once
// Window procedures and message queues. A window created after RegisterClassW of its class runs
// that class's procedure, any other window DefWindowProcW; SetWindowLongPtrW(GWLP_WNDPROC)
// subclasses it from any thread. Each thread has one queue: PostMessageW puts a message into the
// queue of the window's thread, stamped with the tick count (clock.h), and that thread's loop
// takes it with GetMessageW or PeekMessageW and hands it to the procedure with DispatchMessageW.
// The host's side places the client area on the screen.
#include <cstdint>

#include "platform/win/window.h"

namespace Win {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

struct POINT {
    int32_t x;
    int32_t y;
};

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct MSG {
    HWND hwnd;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t time;
};

struct WNDCLASSW {
    uint32_t style;
    WNDPROC lpfnWndProc;
    void* hInstance;
    const char16_t* lpszClassName;
};

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr uint32_t PM_NOREMOVE = 0;
inline constexpr uint32_t PM_REMOVE = 1;

inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_INPUT = 0x00FF;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_DEADCHAR = 0x0103;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr uint32_t WM_XBUTTONUP = 0x020C;
inline constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_USER = 0x0400;

inline constexpr LRESULT HTCLIENT = 1;

// A class name registered twice gives 0, as does a class without name or procedure.
uint16_t RegisterClassW(const WNDCLASSW* windowClass);
bool UnregisterClassW(const char16_t* className, void* instance);

// GWLP_WNDPROC only: sets the procedure and returns the previous one (0 for no window).
intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value);
intptr_t GetWindowLongPtrW(HWND window, int index);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// The system's handling: 0 for every message.
LRESULT DefWindowProcW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// A message id 0xC000..0xFFFF per name, the same for each spelling of it without regard to
// case; 0 for an empty name.
uint32_t RegisterWindowMessageW(const char16_t* name);

// False for a window that does not exist (any more).
bool PostMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessageW(uint32_t threadId, uint32_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Waits for the first message of the calling thread's queue for `window` (null: any) whose id
// lies in first..last (both 0: any). Returns 0 for WM_QUIT, else 1.
int GetMessageW(MSG* message, HWND window, uint32_t first, uint32_t last);
// As GetMessageW without waiting; false when no message matches.
bool PeekMessageW(MSG* message, HWND window, uint32_t first, uint32_t last, uint32_t removal);
// Calls the window's current procedure; 0 for a message without a live window.
LRESULT DispatchMessageW(const MSG* message);
// The time of the message the calling thread took last.
uint32_t GetMessageTime();

// The client area as the window sees it: (0, 0) to its width and height.
bool GetClientRect(HWND window, RECT* rect);
bool ScreenToClient(HWND window, POINT* point);
// The host's side: where the client area lies on the screen.
bool PlaceClientArea(HWND window, RECT onScreen);

}  // namespace Win
