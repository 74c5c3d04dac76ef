#pragma once
// For tests of the game watcher on the driven clock: moves the clock on until no watcher thread,
// clean-up or exit-reason thread of this process is left, so that none outlives its test and
// meets the next one's clock.
#include <chrono>
#include <thread>

#include "launcher/game/watch.h"
#include "launcher/testing/driven_clock.h"

namespace testing_support {

// False when threads are still left after 20 s of real time.
inline bool finish_watch_work() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (game::watch_work_pending()) {
        if (std::chrono::steady_clock::now() > until) return false;
        DrivenClock::advance_ms(25);
        std::this_thread::yield();
    }
    return true;
}

}  // namespace testing_support
