#pragma once
// For tests: the machine's steady clock driven by the test, for threads that wait on it
// (Win::Sleep). The clock moves only once the threads the test expects are back in their waits,
// so each move meets them where the last one left them.
#include <cstddef>
#include <cstdint>

namespace testing_support {

class DrivenClock {
public:
    DrivenClock();   // drives the clock from its current value
    ~DrivenClock();  // back to real time

    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    // True once `sleepers` threads wait on the clock; false after 20 s of real time.
    static bool wait_for_sleepers(std::size_t sleepers);

    // Moves the clock by `step_ms` until `total_ms` have passed, each step once `sleepers`
    // threads wait; false when they do not come back.
    static bool play(std::int64_t total_ms, std::int64_t step_ms, std::size_t sleepers = 1);

    static void advance_ms(std::int64_t ms);
};

}  // namespace testing_support
