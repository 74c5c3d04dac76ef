#include "platform/win/events.h"

#include <atomic>

#include "platform/win/handle_object.h"

namespace Win {
namespace {

struct EventObject final : HandleObject {
    EventObject(bool manualReset, bool signalled)
        : HandleObject(HandleKind::Event), manualReset(manualReset), signalled(signalled) {}

    // Called under the clock's wait lock: takes the signal of an auto-reset event.
    bool TakeSignal() { return manualReset ? signalled.load() : signalled.exchange(false); }

    const bool manualReset;
    std::atomic<bool> signalled;
};

// The event behind the handle; null, with ERROR_INVALID_HANDLE as the last error, for any other.
EventObject* EventOf(HANDLE handle) {
    auto* event = ObjectOf<EventObject>(handle, HandleKind::Event);
    if (event == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return event;
}

}  // namespace

HANDLE CreateEventW(void*, bool manualReset, bool initialState, const char16_t* name) {
    if (name != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);  // named events are not modelled
        return nullptr;
    }
    return static_cast<HandleObject*>(new EventObject(manualReset, initialState));
}

bool SetEvent(HANDLE handle) {
    EventObject* event = EventOf(handle);
    if (event == nullptr) {
        return false;
    }
    event->signalled.store(true);
    WakeClockWaiters();
    return true;
}

bool ResetEvent(HANDLE handle) {
    EventObject* event = EventOf(handle);
    if (event == nullptr) {
        return false;
    }
    event->signalled.store(false);
    return true;
}

uint32_t WaitForSingleObject(HANDLE handle, uint32_t milliseconds) {
    EventObject* event = EventOf(handle);
    if (event == nullptr) {
        return WAIT_FAILED;
    }
    return WaitOnClock(milliseconds, [event] { return event->TakeSignal(); }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace Win
