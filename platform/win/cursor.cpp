/*
 * Keeps the show count, clip rectangle, position, shape and mouse capture in one state behind a
 * mutex and answers the cursor calls from it. ClipCursor and SetCursorPos take a longer way: they
 * are called through stubs that are also registered as exports of user32.dll, so a direct call and
 * one through the registered address run the same code. Leave tracking lives in the window's own
 * record, where TrackMouseEvent sets it and MoveMouseOutOf uses it up.
 */
#include "platform/win/cursor.h"

#include <mutex>
#include <utility>

#include "platform/engine/code_stub.h"
#include "platform/win/modules.h"
#include "platform/win/window_record.h"

namespace Win {

// A cursor handle is the address of such a record.
struct CursorRecord {
    uintptr_t id;
};

namespace {

struct CursorState {
    std::mutex mutex;
    // May go below zero: hides and shows are counted, so two hides need two shows to get back.
    int displayCount = 0;
    std::optional<RECT> clip;
    POINT position{};
    HCURSOR shape = nullptr;
    HWND capture = nullptr;
};

CursorState& State() {
    static auto* state = new CursorState();  // as long as the process
    return *state;
}

CursorRecord arrow{32512};

// Runs the action under the mutex and returns its result by value, so the caller gets a copy made
// while the lock was held. The action must not call WithCursor or a function that uses it, because
// the mutex is not recursive.
template <typename Action>
auto WithCursor(Action action) {
    CursorState& state = State();
    std::lock_guard lock(state.mutex);
    return action(state);
}

// What the ClipCursor stub leads to. The rectangle is copied, so the caller's need not outlive the
// call; null lifts the clip.
bool ClipCursorBody(const RECT* rect) {
    return WithCursor([&](CursorState& state) {
        state.clip = rect ? std::optional<RECT>(*rect) : std::nullopt;
        return true;
    });
}

// The position is stored as given and not held inside the clip rectangle.
bool SetCursorPosBody(int x, int y) {
    return WithCursor([&](CursorState& state) {
        state.position = POINT{x, y};
        return true;
    });
}

using ClipCursorFunction = bool (*)(const RECT*);
using SetCursorPosFunction = bool (*)(int, int);

// Holds the addresses of the stubs and not of the bodies.
struct User32 {
    ClipCursorFunction clipCursor;
    SetCursorPosFunction setCursorPos;
};

// Address ids of the stubs' leading bytes, distinct from the engine's.
constexpr uint32_t kClipCursorId = 0x75330001;
constexpr uint32_t kSetCursorPosId = 0x75330002;

// The local static runs the set-up once, whichever caller comes first, so the stubs are created
// and the module is registered a single time.
const User32& Exports() {
    static const User32 user32 = [] {
        User32 stubs{
            reinterpret_cast<ClipCursorFunction>(Engine::CreateStub(kClipCursorId, reinterpret_cast<void*>(&ClipCursorBody))),
            reinterpret_cast<SetCursorPosFunction>(
                Engine::CreateStub(kSetCursorPosId, reinterpret_cast<void*>(&SetCursorPosBody)))};
        // The stubs must exist by now, since their addresses go into the export list.
        RegisterModule("C:\\Windows\\System32\\user32.dll",
                       {{"ClipCursor", reinterpret_cast<void*>(stubs.clipCursor)},
                        {"SetCursorPos", reinterpret_cast<void*>(stubs.setCursorPos)}});
        return stubs;
    }();
    return user32;
}

// The module is there before anyone looks it up by name.
[[maybe_unused]] const User32& registeredAtLoad = Exports();

}  // namespace

int ShowCursor(bool show) {
    // Gives the count after the change: from 0 a hide returns -1, and a show after it returns 0.
    return WithCursor([&](CursorState& state) { return state.displayCount += show ? 1 : -1; });
}

bool ClipCursor(const RECT* rect) { return Exports().clipCursor(rect); }

bool SetCursorPos(int x, int y) { return Exports().setCursorPos(x, y); }

bool GetCursorPos(POINT* point) {
    if (point == nullptr) return false;
    *point = WithCursor([](CursorState& state) { return state.position; });
    return true;
}

HCURSOR LoadCursorW(void* instance, const char16_t* name) {
    // The name is compared as an address and not read as text. Another name, or an instance that
    // is not null, gives null.
    return instance == nullptr && name == IDC_ARROW ? &arrow : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    // Storing the new shape and fetching the previous one happen under one lock, so a change by
    // another thread cannot slip in between.
    return WithCursor([&](CursorState& state) { return std::exchange(state.shape, cursor); });
}

HCURSOR GetCursor() {
    return WithCursor([](CursorState& state) { return state.shape; });
}

HWND SetCapture(HWND window) {
    return WithCursor([&](CursorState& state) { return std::exchange(state.capture, window); });
}

bool ReleaseCapture() {
    SetCapture(nullptr);
    return true;
}

HWND GetCapture() {
    return WithCursor([](CursorState& state) { return state.capture; });
}

bool TrackMouseEvent(TRACKMOUSEEVENT* request) {
    // A request without TME_LEAVE is refused; other flags set beside it are ignored.
    if (request == nullptr || (request->dwFlags & TME_LEAVE) == 0) return false;
    // The flag serves for one leave: MoveMouseOutOf clears it, so the window has to ask again
    // afterwards.
    return WithWindow(request->hwndTrack, false, [](WindowRecord& record) { return record.leaveTracked = true; });
}

uint32_t GetDoubleClickTime() { return 500; }

int CursorDisplayCount() {
    return WithCursor([](CursorState& state) { return state.displayCount; });
}

std::optional<RECT> CursorClip() {
    return WithCursor([](CursorState& state) { return state.clip; });
}

void MoveMouseOutOf(HWND window) {
    // Reads and clears the flag in one step, so a second call without a new TrackMouseEvent posts
    // nothing.
    bool tracked = WithWindow(window, false, [](WindowRecord& record) { return std::exchange(record.leaveTracked, false); });
    if (tracked) PostMessageW(window, WM_MOUSELEAVE, 0, 0);
}

// Covers the cursor state alone; the registered module and the leave tracking of windows stay as
// they are.
void ResetCursor() {
    WithCursor([](CursorState& state) {
        state.displayCount = 0;
        state.clip.reset();
        state.position = POINT{};
        state.shape = nullptr;
        state.capture = nullptr;
        return true;
    });
}

}  // namespace Win
