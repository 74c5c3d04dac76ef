#pragma once
// How late a sender's snapshots arrive: the smoothed age of a snapshot on arrival and its
// smoothed deviation, which rises quickly and decays slowly. Pure.
namespace Vantorel {

struct ArrivalStatistics {
    double delay = 0;   // s
    double jitter = 0;  // s
    bool ready = false;

    // One snapshot of server time `snapshotTime` arrived at server time `now`.
    void Record(double now, double snapshotTime);
};

}  // namespace Vantorel
