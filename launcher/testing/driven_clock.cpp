/*
 * Takes over the process's steady clock for the object's lifetime and moves it in steps, each made
 * only after enough threads are asleep on it. The waiting itself is bounded by std::chrono time.
 */
#include "launcher/testing/driven_clock.h"

#include <chrono>
#include <thread>

#include "platform/win/clock.h"

namespace testing_support {

DrivenClock::DrivenClock() { Win::DriveSteadyClock(); }

DrivenClock::~DrivenClock() { Win::ReleaseSteadyClock(); }

bool DrivenClock::wait_for_sleepers(std::size_t sleepers) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Win::ClockSleeperCount() < sleepers) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

bool DrivenClock::play(std::int64_t total_ms, std::int64_t step_ms, std::size_t sleepers) {
    // Whole steps only: a total of 100 with steps of 30 makes four moves, 120 in all. step_ms must
    // be above 0 or the loop never ends.
    for (std::int64_t played = 0; played < total_ms; played += step_ms) {
        if (!wait_for_sleepers(sleepers)) return false;
        advance_ms(step_ms);
    }
    return true;
}

void DrivenClock::advance_ms(std::int64_t ms) { Win::AdvanceSteadyClock(ms * 1'000'000); }

}  // namespace testing_support
