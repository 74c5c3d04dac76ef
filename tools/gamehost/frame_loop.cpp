/*
 * Runs the game's frames one after another on the calling thread until the plan's count is reached
 * or StopFrames raises the shared flag. In each frame an optional step of the driven clock comes
 * first, then the engine's frame start, the loader's update between the plan's two hooks, and last
 * the wait for the next due time.
 */
#include "tools/gamehost/frame_loop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/engine/delay_system.h"
#include "platform/win/clock.h"

namespace GameHost {
namespace {

std::atomic<bool> stopRequested{false};
// A signal handler may only touch atomics that take no lock.
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void StopFrames() { stopRequested.store(true); }

uint64_t RunFrames(PluginLoader& loader, const FramePlan& plan) {
    using Clock = std::chrono::steady_clock;
    if (plan.dtSeconds) Win::DriveSteadyClock();
    const auto step = std::llround(plan.dtSeconds.value_or(0) * 1e9);
    const auto period = plan.fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / plan.fps))
                                     : Clock::duration::zero();
    auto next = Clock::now();
    auto lastStart = next;
    uint64_t frame = 0;
    while (!stopRequested.load() && (!plan.frames || frame < *plan.frames)) {
        if (plan.dtSeconds) {
            Win::AdvanceSteadyClock(step);
            if (plan.afterClockStep) plan.afterClockStep();
        }
        auto start = Clock::now();
        Engine::BeginFrame(plan.dtSeconds ? *plan.dtSeconds : std::chrono::duration<double>(start - lastStart).count());
        lastStart = start;
        if (plan.beforeUpdate) plan.beforeUpdate();
        loader.UpdateState(Loader::GameStateType::Running);
        if (plan.afterFrame) plan.afterFrame();
        ++frame;
        if (period == Clock::duration::zero()) continue;
        // Counted from the last due time rather than from now, so that small sleep errors do not
        // add up: at 50 fps the due times lie 20 ms apart.
        next += period;
        auto now = Clock::now();
        if (next < now) {
            next = now;  // late frames are not made up for
            continue;
        }
        std::this_thread::sleep_until(next);
    }
    return frame;
}

}  // namespace GameHost
