#pragma once
// The steady clock and the tick count that Windows programs read. On their own they follow real
// time. A host that plays the game can drive them: from DriveSteadyClock on they move only when
// the host advances them, so a test plays minutes of game time in seconds. Sleep and the timed
// waits of events (events.h) count on this clock too; the network stays on real time.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/win/waits.h"

namespace Win {

// Nanoseconds of a monotonic clock (or of the driven clock).
int64_t SteadyClockNs();

// Milliseconds since the system started, from the same clock.
uint64_t GetTickCount64();

// From now on the clock stands still at its current value until advanced.
void DriveSteadyClock();

// Moves a driven clock by `ns`, which may be negative (a clock that jumps back). No effect on a
// clock that is not driven.
void AdvanceSteadyClock(int64_t ns);

// Back to real time.
void ReleaseSteadyClock();

// Suspends the calling thread for `milliseconds` of the steady clock.
void Sleep(uint32_t milliseconds);

// Blocks until `wake` returns true or `milliseconds` of the steady clock have passed (never with
// INFINITE); true when woken. `wake` runs under the clock's wait lock; whoever makes it true
// calls WakeClockWaiters afterwards.
bool WaitOnClock(uint32_t milliseconds, const std::function<bool()>& wake);
void WakeClockWaiters();

// How many threads wait in Sleep or WaitOnClock whose time has not come yet (one whose time came
// is on its way out). A host that drives the clock reads it to advance only once a sleeper has
// done its work and is back in its wait.
size_t ClockSleeperCount();

// The local wall-clock time, as GetLocalTime gives it (not affected by the driven clock).
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
SYSTEMTIME GetLocalTime();

}  // namespace Win
