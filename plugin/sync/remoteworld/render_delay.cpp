/*
 * Computes how far behind server time a remote is shown and eases the stored delay toward it, so
 * playback speed changes only slightly.
 */
#include "plugin/sync/remoteworld/render_delay.h"

#include <algorithm>

#include "plugin/core/base/options.h"

namespace Vantorel {
namespace {

constexpr double kSlewPerSecond = 0.15;

// Clamped to [low, high], also when a user set the bounds the wrong way round.
double Bound(double value, double low, double high) { return std::min(std::max(value, low), high); }

}  // namespace

double RenderDelayTarget(const SnapshotBuffer& history, bool strict) {
    double jitter = history.arrival.jitter, arrival = history.arrival.delay;
    // With jitter 0.01 and interval 0.04 this gives 0.08 plus arrival; arrival stays outside the
    // bounds here, but inside them below.
    if (strict) return Bound(3 * jitter + history.interval + 0.01, 0.075, 0.18) + arrival;
    const OptionsRecord& options = Options();
    return Bound(history.interval * options.sync_delay_intervals + arrival + 2 * jitter, options.sync_delay_min,
                 options.sync_delay_max);
}

void FollowRenderDelay(RemotePlayerRecord& record, double target, float dt) {
    if (!record.delayReady) {
        record.delay = target;
        record.delayReady = record.history.snapshots.size() >= 3;
        return;
    }
    // At 60 ticks a second the delay moves by at most 0.0025 s a tick.
    record.delay += std::clamp(target - record.delay, -kSlewPerSecond * dt, kSlewPerSecond * dt);
}

}  // namespace Vantorel
