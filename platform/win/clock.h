#pragma once
// The steady clock and the tick count that Windows programs read. On their own they follow real
// time. A host that plays the game can drive them: from DriveSteadyClock on they move only when
// the host advances them, so a test plays minutes of game time in seconds. Sleeping threads and
// the network are not affected; they stay on real time.
#include <cstdint>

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
