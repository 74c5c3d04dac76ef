#pragma once
// The plug-in's estimate of the server's clock, from which every sample time is taken. Each
// transform batch carries the server's millisecond stamp; the lowest local-minus-server lag over
// the current and the previous 8 s window, plus half the ping, gives the offset from the local
// clock, which follows a changed target at 5 ms per second of frame time and jumps to one more
// than 400 ms away. Ping is asked for once a second and reported to the server every 5 s ("TS|").
// Game thread only.
#include <cstdint>
#include <limits>

#include "platform/win/clock.h"

namespace Vantorel {

class NetworkGameSystem;

struct ServerClock {
    static constexpr int64_t kNoLag = std::numeric_limits<int64_t>::max();

    int64_t clockEpochNs = Win::SteadyClockNs();  // zero of the local millisecond clock
    int64_t serverMs = 0;                         // the latest batch's stamp, unwrapped
    uint32_t lastBatchStamp = 0;
    bool timeBaseReady = false;
    int64_t minLagMs = kNoLag;  // lowest local ms - serverMs in the current window
    int64_t prevMinLagMs = kNoLag;
    int64_t windowStartMs = 0;
    int32_t pingMs = 60;
    float pingTimer = 0;   // s since the last ping query
    float stampTimer = 0;  // s since the last "TS|" report
    double offsetMs = 0;   // server time minus local time
    bool offsetReady = false;
};

// Whole milliseconds of the steady clock since the clock's start.
int64_t LocalClockMs(const ServerClock& clock);
// Server time in seconds: the local clock moved by the offset, or the latest batch stamp while
// there is no offset yet (0 before the first batch).
double ServerNow(const ServerClock& clock);
// The server time in seconds of a transform entry stamped `entryMs`, taken against the batch.
double EntryServerTime(const ServerClock& clock, uint32_t entryMs);

// The stamp of one batch seen at `localMs`: unwraps it and keeps the lowest lag of the window.
void AdvanceTimeBase(ServerClock& clock, uint32_t stamp, int64_t localMs);
// Moves the offset toward the lag's target by at most 5 ms a second, or jumps over 400 ms.
void SlewOffset(ServerClock& clock, float dt);

// The leading stamp of each transform batch (server milliseconds), before its entries apply.
void UpdateBatchTimeBase(NetworkGameSystem& system, uint32_t serverTime);
// Tick step: the offset, the ping query and the "TS|" report.
void UpdateServerClock(NetworkGameSystem& system, float dt);
// The session's server time in seconds.
double ServerNow(NetworkGameSystem& system);

}  // namespace Vantorel
