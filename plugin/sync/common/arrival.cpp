/*
 * Turns snapshot arrival times into a running delay and jitter; the first snapshot seeds both.
 */
#include "plugin/sync/common/arrival.h"

#include <algorithm>
#include <cmath>

namespace Vantorel {

void ArrivalStatistics::Record(double now, double snapshotTime) {
    double age = std::clamp(now - snapshotTime, -0.5, 1.5);
    if (!ready) {
        delay = age;
        jitter = 0.01;
        ready = true;
        return;
    }
    double error = age - delay;
    delay += 0.1 * error;
    double size = std::fabs(error);
    // With delay 0.10 and jitter 0.01, an age of 0.20 gives delay 0.11 and jitter 0.0325.
    jitter += (size - jitter) * (size > jitter ? 0.25 : 0.05);
}

}  // namespace Vantorel
