/*
 * Provides one steady time, taken from CLOCK_MONOTONIC or from a counter that the host moves, and
 * lets threads sleep on it. SteadyClockNs picks the source anew at each read. Sleep and
 * WaitOnClock share one loop that registers a deadline, waits on a common condition variable and
 * checks again after each wake-up. Advancing or releasing the clock reaches the sleepers through
 * WakeClockWaiters. Local time is read separately from the system's real-time clock.
 */
#include "platform/win/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>

namespace Win {
namespace {

std::atomic<bool> driven{false};
std::atomic<int64_t> drivenNs{0};

// Sleepers wait here; every move of a driven clock and every wake-up notifies them.
struct ClockWaits {
    std::mutex mutex;
    std::condition_variable changed;
    // A multiset, because several threads may wait for the same moment.
    std::multiset<int64_t> deadlines;  // of the threads waiting; INT64_MAX for no limit
};

ClockWaits& Waits() {
    static ClockWaits* waits = new ClockWaits();  // sleepers may outlive static destruction
    return *waits;
}

int64_t RealNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int64_t SteadyClockNs() { return driven.load() ? drivenNs.load() : RealNs(); }

uint64_t GetTickCount64() { return static_cast<uint64_t>(SteadyClockNs() / 1'000'000); }

void DriveSteadyClock() {
    // The value is stored before the switch is thrown, so a reader that sees `driven` set does not
    // get 0 or the value of an earlier drive.
    drivenNs.store(SteadyClockNs());
    driven.store(true);
}

void AdvanceSteadyClock(int64_t ns) {
    if (!driven.load()) return;
    drivenNs.fetch_add(ns);
    WakeClockWaiters();
}

void ReleaseSteadyClock() {
    driven.store(false);
    WakeClockWaiters();
}

// The null pointer becomes an empty function, so only the time ends the wait.
void Sleep(uint32_t milliseconds) { WaitOnClock(milliseconds, nullptr); }

bool WaitOnClock(uint32_t milliseconds, const std::function<bool()>& wake) {
    ClockWaits& waits = Waits();
    std::unique_lock lock(waits.mutex);
    const bool forever = milliseconds == INFINITE;
    const int64_t deadline =
        forever ? std::numeric_limits<int64_t>::max() : SteadyClockNs() + int64_t{milliseconds} * 1'000'000;
    auto entry = waits.deadlines.insert(deadline);
    bool woken = false;
    for (;;) {
        // Looked at before the time: a condition that already holds gives true even with 0
        // milliseconds, and one that comes true right at the deadline still counts as woken.
        if (wake && wake()) {
            woken = true;
            break;
        }
        int64_t now = SteadyClockNs();
        if (!forever && now >= deadline) break;
        // A driven clock moves only with a notification; real time passes on its own.
        if (forever || driven.load()) {
            waits.changed.wait(lock);
        } else {
            // A timeout is not final: the loop reads the clock again, which may have become a
            // driven one in the meantime.
            waits.changed.wait_for(lock, std::chrono::nanoseconds(deadline - now));
        }
    }
    // Erased by iterator, so other threads' entries with the same deadline stay.
    waits.deadlines.erase(entry);
    return woken;
}

void WakeClockWaiters() {
    ClockWaits& waits = Waits();
    // Taking the lock orders this after any waiter's last look at its condition.
    { std::lock_guard lock(waits.mutex); }
    // All are notified because the waiters have different deadlines and conditions; a single
    // notification could reach one that just goes back to waiting.
    waits.changed.notify_all();
}

size_t ClockSleeperCount() {
    ClockWaits& waits = Waits();
    std::lock_guard lock(waits.mutex);
    int64_t now = SteadyClockNs();
    // Deadlines at or before `now` are left out: with now at 100 and deadlines 50, 100 and 200 the
    // count is 1. Waiters without a limit are counted through their INT64_MAX.
    return static_cast<size_t>(std::distance(waits.deadlines.upper_bound(now), waits.deadlines.end()));
}

SYSTEMTIME GetLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Converts explicitly, since the braces below would reject an implicit narrowing.
    auto field = [](long value) { return static_cast<uint16_t>(value); };
    return {field(local.tm_year + 1900), field(local.tm_mon + 1), field(local.tm_wday), field(local.tm_mday),
            field(local.tm_hour),        field(local.tm_min),     field(local.tm_sec),  field(now.tv_nsec / 1'000'000)};
}

}  // namespace Win
