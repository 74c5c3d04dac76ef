#pragma once
// Event objects as CreateEvent makes them: signalled by SetEvent, waited for with
// WaitForSingleObject. An auto-reset event lets one wait through per SetEvent; a manual-reset
// one stays signalled until ResetEvent. Timeouts count on the steady clock (clock.h), so a host
// that drives the clock drives them too. CloseHandle (files.h) closes an event.
#include <cstdint>

#include "platform/win/clock.h"
#include "platform/win/files.h"

namespace Win {

// Unnamed events only; null on failure.
HANDLE CreateEventW(void* securityAttributes, bool manualReset, bool initialState, const char16_t* name);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);

// WAIT_OBJECT_0 when the event was (or became) signalled within `milliseconds` (INFINITE: no
// limit), WAIT_TIMEOUT otherwise, WAIT_FAILED for a handle that is no event.
uint32_t WaitForSingleObject(HANDLE handle, uint32_t milliseconds);

}  // namespace Win
