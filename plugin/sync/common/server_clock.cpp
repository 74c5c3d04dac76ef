/*
 * Keeps two time scales together: the server's, advanced by batch stamps, and the local steady
 * clock, which runs on between batches. UpdateBatchTimeBase feeds each stamp into the lag windows,
 * and UpdateServerClock turns the lowest lag and the ping into the offset that ServerNow adds to
 * local time. Both work on the one ServerClock in the session's sync state, while the functions
 * that take a ServerClock directly need no session.
 */
#include "plugin/sync/common/server_clock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/sync_state.h"

namespace Vantorel {
namespace {

constexpr int64_t kWindowMs = 8000;
constexpr double kJumpMs = 400;
constexpr double kSlewMsPerSecond = 5;
constexpr float kPingPeriod = 1;
constexpr float kStampPeriod = 5;
constexpr int32_t kPingLimitMs = 1000;

void QueryPing(NetworkGameSystem& system, ServerClock& clock) {
    ISteamNetworkingSockets* sockets = system.sockets.load();
    if (clock.pingTimer < kPingPeriod || !sockets || !system.FullyConnected) return;
    // Reset before the query, so a failed one also waits a full second. While the connection is
    // not ready the timer runs on and the query goes out at the first chance.
    clock.pingTimer = 0;
    SteamNetConnectionRealTimeStatus_t status;
    if (sockets->GetConnectionRealTimeStatus(system.connection.load(), &status, 0, nullptr) != k_EResultOK) return;
    // A negative ping means that none has been measured, and the last value stays.
    if (status.m_nPing >= 0) clock.pingMs = std::min(status.m_nPing, kPingLimitMs);
}

void ReportPing(NetworkGameSystem& system, ServerClock& clock) {
    if (clock.stampTimer < kStampPeriod || !system.FullyConnected) return;
    clock.stampTimer = 0;
    system.SendTextLine("TS|" + std::to_string(clock.pingMs));
}

}  // namespace

int64_t LocalClockMs(const ServerClock& clock) { return (Win::SteadyClockNs() - clock.clockEpochNs) / 1'000'000; }

double ServerNow(const ServerClock& clock) {
    if (clock.offsetReady) return (static_cast<double>(LocalClockMs(clock)) + clock.offsetMs) * 0.001;
    return static_cast<double>(clock.serverMs) * 0.001;
}

double EntryServerTime(const ServerClock& clock, uint32_t entryMs) {
    // The unsigned difference read as signed survives the 32-bit wrap: entry 0xFFFFFFF0 against
    // batch 200 gives -216 ms. It holds for stamps less than 2^31 ms apart, about 24 days.
    auto difference = static_cast<int32_t>(entryMs - clock.lastBatchStamp);
    return static_cast<double>(clock.serverMs + difference) * 0.001;
}

void AdvanceTimeBase(ServerClock& clock, uint32_t stamp, int64_t localMs) {
    if (!clock.timeBaseReady) {
        clock.serverMs = stamp;
        clock.timeBaseReady = true;
        clock.windowStartMs = localMs;
    } else {
        // A stamp older than the last one gives a negative step and moves serverMs back.
        clock.serverMs += static_cast<int32_t>(stamp - clock.lastBatchStamp);
    }
    clock.lastBatchStamp = stamp;
    // The window turns over before the new lag is counted, so this batch belongs to the new
    // window. It turns only when a batch arrives; through a silence the old minimum stays in
    // force.
    if (localMs - clock.windowStartMs > kWindowMs) {
        clock.prevMinLagMs = clock.minLagMs;
        clock.minLagMs = ServerClock::kNoLag;
        clock.windowStartMs = localMs;
    }
    clock.minLagMs = std::min(clock.minLagMs, localMs - clock.serverMs);
}

void SlewOffset(ServerClock& clock, float dt) {
    // The lowest lag comes from the batch that was delayed least. kNoLag is the largest value, so
    // an empty window never wins.
    int64_t lag = std::min(clock.minLagMs, clock.prevMinLagMs);
    if (lag == ServerClock::kNoLag) return;
    // Lag is local minus server time, hence the minus sign: ping 60 and lag 3950 give 30 - 3950 =
    // -3920 ms.
    double target = static_cast<double>(clock.pingMs / 2) - static_cast<double>(lag);
    if (!clock.offsetReady) {
        clock.offsetMs = target;
        clock.offsetReady = true;
        return;
    }
    double difference = target - clock.offsetMs;
    if (std::fabs(difference) > kJumpMs) {
        clock.offsetMs = target;
        return;
    }
    // A frame of 0.016 s moves the offset by at most 0.08 ms; the clamp also keeps it from
    // overshooting a nearer target.
    double step = kSlewMsPerSecond * dt;
    clock.offsetMs += std::clamp(difference, -step, step);
}

void UpdateBatchTimeBase(NetworkGameSystem& system, uint32_t serverTime) {
    ServerClock& clock = SyncOf(system).clock;
    AdvanceTimeBase(clock, serverTime, LocalClockMs(clock));
}

void UpdateServerClock(NetworkGameSystem& system, float dt) {
    ServerClock& clock = SyncOf(system).clock;
    // Runs before the ping query, so a new ping reaches the offset one tick later; the report
    // below already carries it.
    SlewOffset(clock, dt);
    clock.pingTimer += dt;
    clock.stampTimer += dt;
    QueryPing(system, clock);
    ReportPing(system, clock);
}

double ServerNow(NetworkGameSystem& system) { return ServerNow(SyncOf(system).clock); }

}  // namespace Vantorel
