#pragma once
// Top-level windows of the process as the window manager keeps them: class name, title, style,
// owner, the big and small icons set through WM_SETICON, and the shell properties committed
// through the window's property store (shell_properties.h). Texts are wide (UTF-16), as the "W"
// functions take them. The game (the stand-in host) creates and retitles its window, and a host
// or test reads it back with DescribeWindow; window procedures and message queues are in
// window_messages.h. Every function is safe on any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/win/files.h"

namespace Win {

struct WindowRecord;
struct IconRecord;
using HWND = WindowRecord*;
using HICON = IconRecord*;

inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr uint32_t GW_OWNER = 4;

inline constexpr uint32_t WM_SETICON = 0x0080;
inline constexpr uintptr_t ICON_SMALL = 0;
inline constexpr uintptr_t ICON_BIG = 1;

inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;

inline constexpr uint32_t IMAGE_ICON = 1;
inline constexpr uint32_t LR_LOADFROMFILE = 0x10;

// The game's side: a top-level window of this process, shown at once with WS_VISIBLE.
HWND CreateWindowExW(uint32_t exStyle, const char16_t* className, const char16_t* title, uint32_t style,
                     HWND owner);
bool DestroyWindow(HWND window);
bool ShowWindow(HWND window, bool visible);

// Calls `callback` for each top-level window in creation order until it returns false.
using WNDENUMPROC = bool (*)(HWND window, intptr_t parameter);
bool EnumWindows(WNDENUMPROC callback, intptr_t parameter);

// The id of the thread that created the window; *processId gets its process. 0 for no window.
uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId);
bool IsWindowVisible(HWND window);
// GW_OWNER only: the owner window, or null.
HWND GetWindow(HWND window, uint32_t command);

// Copy the text into `buffer` (cut to maxCount - 1 characters, always terminated) and return
// the number of characters copied; 0 for no window.
int GetClassNameW(HWND window, char16_t* buffer, int maxCount);
int GetWindowTextW(HWND window, char16_t* buffer, int maxCount);
bool SetWindowTextW(HWND window, const char16_t* text);

// WM_SETICON with ICON_BIG or ICON_SMALL and an icon from LoadImageW: returns the previous icon.
// Other messages are not modelled and return 0.
intptr_t SendMessageW(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The system's icon sizes: 32 for SM_CXICON/SM_CYICON, 16 for SM_CXSMICON/SM_CYSMICON; the
// rectangle of a double click: 4 for SM_CXDOUBLECLK/SM_CYDOUBLECLK.
int GetSystemMetrics(int index);

// IMAGE_ICON with LR_LOADFROMFILE: an icon of the requested size from an icon file (.ico) at a
// Windows path; null when the file is missing or not an icon file. Icons live as long as the
// process. Nothing else is modelled.
HANDLE LoadImageW(void* instance, const char16_t* name, uint32_t type, int width, int height, uint32_t flags);

// What the window manager holds for a window, for hosts and tests.
struct IconDescription {
    std::string file;  // the Windows path it was loaded from
    int width = 0;
    int height = 0;
};

struct WindowDescription {
    std::u16string className;
    std::u16string title;
    bool visible = false;
    std::optional<IconDescription> bigIcon;
    std::optional<IconDescription> smallIcon;
    // Committed shell properties by canonical name ("System.AppUserModel.ID").
    std::map<std::string, std::u16string> properties;
};

// None for a window that does not exist (any more).
std::optional<WindowDescription> DescribeWindow(HWND window);

// Used by the property store: replaces committed properties of a live window.
bool CommitWindowProperties(HWND window, const std::map<std::string, std::u16string>& values);

}  // namespace Win
