/*
 * Routes messages from posting threads to window procedures. Posting to a window looks up its
 * thread under the manager's lock, then appends to that thread's queue under the queues' lock. The
 * owning thread takes messages out with GetMessageW or PeekMessageW, and DispatchMessageW calls
 * the procedure found in the window's record at that moment. The two locks are taken one after the
 * other and never together. Class, procedure and client area calls work only on the manager's
 * records.
 */
#include "platform/win/window_messages.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/win/clock.h"
#include "platform/win/threads.h"
#include "platform/win/window_record.h"

namespace Win {
namespace {

struct ThreadQueue {
    std::deque<MSG> messages;
};

struct Queues {
    std::mutex mutex;
    // Shared by the waiting threads of every queue, hence notify_all in Post: a single wake-up
    // could go to a thread whose queue did not change.
    std::condition_variable posted;
    std::map<uint32_t, ThreadQueue> byThread;
    std::map<std::u16string, uint32_t> registeredMessages;
};

Queues& AllQueues() {
    static auto* queues = new Queues();  // as long as the process
    return *queues;
}

// Set by Take, also for a peek that leaves the message in the queue.
thread_local uint32_t lastMessageTime = 0;

// Milliseconds cut to 32 bits wrap after about 49.7 days; unsigned differences such as later -
// earlier stay right across the wrap.
uint32_t Now() { return static_cast<uint32_t>(GetTickCount64()); }

void Post(uint32_t threadId, const MSG& message) {
    Queues& queues = AllQueues();
    {
        std::lock_guard lock(queues.mutex);
        queues.byThread[threadId].messages.push_back(message);
    }
    queues.posted.notify_all();
}

bool Matches(const MSG& message, HWND window, uint32_t first, uint32_t last) {
    // A message posted to a thread has a null hwnd, so a filter for a window never matches it.
    if (window != nullptr && message.hwnd != window) return false;
    if (first == 0 && last == 0) return true;
    return message.message >= first && message.message <= last;
}

// Takes the first matching message of the calling thread; call with the queues' lock held.
bool Take(Queues& queues, MSG* message, HWND window, uint32_t first, uint32_t last, bool remove) {
    std::deque<MSG>& messages = queues.byThread[GetCurrentThreadId()].messages;
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (!Matches(*it, window, first, last)) continue;
        *message = *it;
        lastMessageTime = it->time;
        // erase invalidates the iterator, so the copy and the time come first.
        if (remove) messages.erase(it);
        return true;
    }
    return false;
}

uint32_t ThreadOf(HWND window) {
    return WithWindow(window, uint32_t{0}, [](WindowRecord& record) { return record.threadId; });
}

std::u16string Folded(const char16_t* name) {
    std::u16string folded(name);
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return folded;
}

}  // namespace

uint16_t RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) return 0;
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    auto [entry, added] = manager.classes.emplace(windowClass->lpszClassName, windowClass->lpfnWndProc);
    if (!added) return 0;
    return static_cast<uint16_t>(0xC000 + manager.classes.size());
}

bool UnregisterClassW(const char16_t* className, void*) {
    if (className == nullptr) return false;
    WindowManager& manager = Manager();
    std::lock_guard lock(manager.mutex);
    return manager.classes.erase(className) != 0;
}

intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value) {
    // Null is refused, so a live window keeps a procedure to call.
    if (index != GWLP_WNDPROC || value == 0) return 0;
    return WithWindow(window, intptr_t{0}, [&](WindowRecord& record) {
        return reinterpret_cast<intptr_t>(record.procedure.exchange(reinterpret_cast<WNDPROC>(value)));
    });
}

intptr_t GetWindowLongPtrW(HWND window, int index) {
    if (index != GWLP_WNDPROC) return 0;
    return WithWindow(window, intptr_t{0},
                      [](WindowRecord& record) { return reinterpret_cast<intptr_t>(record.procedure.load()); });
}

// Calls the given pointer without looking at the window's record; a subclass procedure can
// therefore pass a message on without being called again itself.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND, uint32_t, WPARAM, LPARAM) { return 0; }

uint32_t RegisterWindowMessageW(const char16_t* name) {
    if (name == nullptr || *name == u'\0') return 0;
    Queues& queues = AllQueues();
    std::lock_guard lock(queues.mutex);
    // emplace leaves a known name's entry alone, and the number computed for it goes unused. The
    // size is read before the insertion, so the first name gets 0xC000 and the second 0xC001.
    auto [entry, added] =
        queues.registeredMessages.emplace(Folded(name), static_cast<uint32_t>(0xC000 + queues.registeredMessages.size()));
    return entry->second;
}

bool PostMessageW(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    uint32_t threadId = ThreadOf(window);
    if (threadId == 0) return false;
    Post(threadId, MSG{window, message, wParam, lParam, Now()});
    return true;
}

bool PostThreadMessageW(uint32_t threadId, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (threadId == 0) return false;
    Post(threadId, MSG{nullptr, message, wParam, lParam, Now()});
    return true;
}

void PostQuitMessage(int exitCode) {
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

int GetMessageW(MSG* message, HWND window, uint32_t first, uint32_t last) {
    Queues& queues = AllQueues();
    std::unique_lock lock(queues.mutex);
    // WM_QUIT is not for a window and ends the loop whatever the filter.
    queues.posted.wait(lock, [&] {
        return Take(queues, message, window, first, last, true) || Take(queues, message, nullptr, WM_QUIT, WM_QUIT, true);
    });
    return message->message == WM_QUIT ? 0 : 1;
}

bool PeekMessageW(MSG* message, HWND window, uint32_t first, uint32_t last, uint32_t removal) {
    Queues& queues = AllQueues();
    std::lock_guard lock(queues.mutex);
    return Take(queues, message, window, first, last, (removal & PM_REMOVE) != 0);
}

LRESULT DispatchMessageW(const MSG* message) {
    if (message == nullptr) return 0;
    // The procedure is copied out under the manager's lock and called after its release. The mutex
    // is not recursive, and a procedure that calls back into SetWindowLongPtrW or PostMessageW
    // would otherwise block itself.
    WNDPROC procedure =
        WithWindow(message->hwnd, WNDPROC{nullptr}, [](WindowRecord& record) { return record.procedure.load(); });
    if (procedure == nullptr) return 0;
    return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

uint32_t GetMessageTime() { return lastMessageTime; }

bool GetClientRect(HWND window, RECT* rect) {
    if (rect == nullptr) return false;
    return WithWindow(window, false, [&](WindowRecord& record) {
        // An area placed at (100, 50, 1380, 770) gives (0, 0, 1280, 720).
        const RECT& area = record.clientOnScreen;
        *rect = RECT{0, 0, area.right - area.left, area.bottom - area.top};
        return true;
    });
}

bool ScreenToClient(HWND window, POINT* point) {
    if (point == nullptr) return false;
    return WithWindow(window, false, [&](WindowRecord& record) {
        point->x -= record.clientOnScreen.left;
        point->y -= record.clientOnScreen.top;
        return true;
    });
}

bool PlaceClientArea(HWND window, RECT onScreen) {
    return WithWindow(window, false, [&](WindowRecord& record) {
        record.clientOnScreen = onScreen;
        return true;
    });
}

}  // namespace Win
