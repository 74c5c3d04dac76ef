/*
 * Keeps windows and icons as records in one process-wide manager; a handle is the address of its
 * record. The window functions lock the manager's mutex and pass the handle through Live, which
 * turns an unknown or destroyed one into null, before they touch the record. Icons enter through
 * LoadImageW, are attached by SendMessageW and are read back through DescribeWindow.
 */
#include "platform/win/window.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/text.h"
#include "platform/win/processes.h"
#include "platform/win/threads.h"
#include "platform/win/window_record.h"

namespace Win {

WindowManager& Manager() {
    // Never deleted, so no destructor runs at exit and code that still uses windows at that point
    // finds the manager intact.
    static WindowManager* manager = new WindowManager();  // as long as the process
    return *manager;
}

// Compares addresses before reading a record, so a null or stale handle is not dereferenced. The
// caller must hold the manager's mutex, both for the search and while it uses the result.
WindowRecord* Live(WindowManager& manager, HWND window) {
    for (WindowRecord& record : manager.windows) {
        if (&record == window) return record.destroyed ? nullptr : &record;
    }
    return nullptr;
}

namespace {

int CopyText(const std::u16string& text, char16_t* buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    // One place is kept for the terminator: "Window" with a maxCount of 4 is copied as "Win" and
    // gives 3.
    size_t count = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = u'\0';
    return static_cast<int>(count);
}

// An icon file begins with a zero word, the type 1 and at least one image.
bool IsIconFile(const std::string& windowsPath) {
    std::optional<std::filesystem::path> host = ToHostPath(windowsPath);
    if (!host) return false;
    std::ifstream in(*host, std::ios::binary);
    unsigned char header[6] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    // The image count is a two-byte number, so it is nonzero when either byte is.
    return header[0] == 0 && header[1] == 0 && header[2] == 1 && header[3] == 0 && (header[4] | header[5]) != 0;
}

// Matches the integer against the addresses of loaded icons instead of trusting a cast. Anything
// else, 0 included, gives null, which SendMessageW stores and so clears the slot.
HICON KnownIcon(WindowManager& manager, intptr_t value) {
    for (IconRecord& icon : manager.icons) {
        if (reinterpret_cast<intptr_t>(&icon) == value) return &icon;
    }
    return nullptr;
}

std::optional<IconDescription> Describe(HICON icon) {
    if (icon == nullptr) return std::nullopt;
    return icon->description;
}

}  // namespace

HWND CreateWindowExW(uint32_t, const char16_t* className, const char16_t* title, uint32_t style, HWND owner) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord& record = manager.windows.emplace_back();
    record.className = className ? className : u"";
    record.title = title ? title : u"";
    record.style = style;
    // An owner that is unknown or already destroyed does not fail the call; the window is created
    // without one.
    record.owner = Live(manager, owner);
    record.threadId = GetCurrentThreadId();
    // A class with no registered procedure is no error either: the record keeps its initial
    // procedure.
    auto windowClass = manager.classes.find(record.className);
    if (windowClass != manager.classes.end()) record.procedure = windowClass->second;
    record.defaultContext = record.context = ImmCreateContext();
    // The address becomes the handle, so the container must keep its records in place as it grows.
    return &record;
}

bool DestroyWindow(HWND window) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr) return false;
    // The record is only marked, so later calls with this handle still find it and are refused.
    // Windows it owns stay alive, and GetWindow then reports no owner for them.
    record->destroyed = true;
    return true;
}

bool ShowWindow(HWND window, bool visible) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr) return false;
    bool wasVisible = (record->style & WS_VISIBLE) != 0;
    record->style = visible ? (record->style | WS_VISIBLE) : (record->style & ~WS_VISIBLE);
    // The result is the visibility before the call, so false means either that the window was
    // hidden or that it does not exist.
    return wasVisible;
}

bool EnumWindows(WNDENUMPROC callback, intptr_t parameter) {
    std::vector<HWND> live;
    {
        WindowManager& manager = Manager();
        std::lock_guard lock(manager.mutex);
        for (WindowRecord& record : manager.windows) {
            if (!record.destroyed) live.push_back(&record);
        }
    }
    // The callbacks run after the lock is released, so they can call the other window functions
    // without waiting on a lock their own thread holds. They work from a snapshot: a window
    // created meanwhile is not visited, and one destroyed meanwhile is still passed on.
    for (HWND window : live) {
        if (!callback(window, parameter)) break;
    }
    return true;
}

uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr) return 0;
    // For a window that does not exist the function has already returned, leaving *processId
    // unchanged.
    if (processId) *processId = GetCurrentProcessId();
    return record->threadId;
}

bool IsWindowVisible(HWND window) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    return record != nullptr && (record->style & WS_VISIBLE) != 0;
}

HWND GetWindow(HWND window, uint32_t command) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr || command != GW_OWNER) return nullptr;
    // The owner was alive when the window was created but may have been destroyed since, so it is
    // checked again.
    return Live(manager, record->owner);
}

int GetClassNameW(HWND window, char16_t* buffer, int maxCount) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    return record ? CopyText(record->className, buffer, maxCount) : 0;
}

int GetWindowTextW(HWND window, char16_t* buffer, int maxCount) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    return record ? CopyText(record->title, buffer, maxCount) : 0;
}

bool SetWindowTextW(HWND window, const char16_t* text) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr) return false;
    record->title = text ? text : u"";
    return true;
}

intptr_t SendMessageW(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr || message != WM_SETICON) return 0;
    // Any wParam other than ICON_BIG selects the small icon. The slot is a reference, so the
    // assignment below changes the record itself.
    HICON& slot = wParam == ICON_BIG ? record->bigIcon : record->smallIcon;
    HICON previous = slot;
    slot = KnownIcon(manager, lParam);
    return reinterpret_cast<intptr_t>(previous);
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

HANDLE LoadImageW(void*, const char16_t* name, uint32_t type, int width, int height, uint32_t flags) {
    if (name == nullptr || type != IMAGE_ICON || (flags & LR_LOADFROMFILE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = Narrow(name);
    // The disk is read before the lock is taken, so other threads' window calls do not wait for
    // it. An unmappable path, an unreadable file and a wrong header all end in the same error.
    if (!IsIconFile(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    // Each call adds a new icon, even for a path loaded before. The width and height are stored as
    // requested, without comparing them with the images in the file.
    return &manager.icons.emplace_back(IconRecord{{path, width, height}});
}

std::optional<WindowDescription> DescribeWindow(HWND window) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr) return std::nullopt;
    // Texts, icon descriptions and properties are copied under the lock, so the result stays valid
    // when the window later changes or is destroyed.
    return WindowDescription{record->className,       record->title,           (record->style & WS_VISIBLE) != 0,
                             Describe(record->bigIcon), Describe(record->smallIcon), record->properties};
}

bool CommitWindowProperties(HWND window, const std::map<std::string, std::u16string>& values) {
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    WindowRecord* record = Live(manager, window);
    if (record == nullptr) return false;
    // Merges by name: properties missing from `values` keep their old value, and an empty text is
    // stored like any other.
    for (const auto& [name, value] : values) record->properties[name] = value;
    return true;
}

}  // namespace Win
