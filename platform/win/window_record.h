#pragma once
// Inside the window manager: the record of each window and the registered window classes,
// shared by the files of the window system. Not for callers outside platform/win.
#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include "platform/win/ime.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace Win {

struct IconRecord {
    IconDescription description;
};

struct WindowRecord {
    std::u16string className;
    std::u16string title;
    uint32_t style = 0;
    HWND owner = nullptr;
    uint32_t threadId = 0;
    bool destroyed = false;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    std::map<std::string, std::u16string> properties;
    // Read by the window's thread on each dispatch while another thread may subclass it.
    std::atomic<WNDPROC> procedure{&DefWindowProcW};
    RECT clientOnScreen{};
    bool leaveTracked = false;
    HIMC defaultContext = nullptr;
    HIMC context = nullptr;
};

struct WindowManager {
    std::mutex mutex;
    std::list<WindowRecord> windows;  // records stay; a destroyed window is marked
    std::list<IconRecord> icons;
    std::map<std::u16string, WNDPROC> classes;
};

WindowManager& Manager();

// The live record of a handle; call with the manager's lock held.
WindowRecord* Live(WindowManager& manager, HWND window);

// Runs `action` on the window's live record under the manager's lock; `absent` for no window.
template <typename Result, typename Action>
Result WithWindow(HWND window, Result absent, Action action) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    return record ? action(*record) : absent;
}

}  // namespace Win
