#pragma once
// The history of one remote player: its server-stamped transforms in time order, and where it
// was at any server time, interpolated between snapshots or extrapolated past the newest for a
// short while. Pure; game thread.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "plugin/sync/common/arrival.h"

namespace Vantorel {

struct PlayerSnapshot {
    double time = 0;  // server time, s
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;  // m/s: sent, or derived on push
    float yaw = 0;                 // body heading, degrees
    float aimPitch = 0, aimYaw = 0;
    uint8_t crouch = 0;
    uint8_t velocitySent = 0;
    uint8_t gaitSent = 0;
    uint8_t vertical = 0;  // falls or jumps
    uint8_t gait = 0;      // 0 idle, 1 walk, 2 jog, 3 sprint
};

// A sample: the snapshot fields at the sample time, how far past the newest snapshot it was
// taken, and whether it ran out of history.
struct SampledState : PlayerSnapshot {
    float extrapolationAge = 0;
    uint8_t starved = 0;
};

class SnapshotBuffer {
public:
    static constexpr size_t kCapacity = 40;

    // Adds a snapshot arriving at server time `now` from a sender that sends every
    // `senderInterval` seconds. A time not after the newest is dropped. In strict mode a jump
    // beyond what the speeds allow restarts the history (a new epoch). Missing velocities are
    // derived from the previous snapshot and missing gaits from the velocity.
    void Push(PlayerSnapshot snapshot, double senderInterval, double now);

    // Where the player was at server time t; false only for an empty history.
    bool Sample(double t, SampledState& out) const;

    // Drops every snapshot and starts a new epoch (a copy that sat or lay down moves again).
    void Restart();

    std::deque<PlayerSnapshot> snapshots;  // oldest first
    double interval = 0.04;                // the sender's, 0.02..1 s
    ArrivalStatistics arrival;
    bool hermite = true;      // x and y on a cubic curve between snapshots
    bool strictMode = false;  // the jump check and the short extrapolation window
    uint32_t epoch = 0;       // history drops of any cause
    uint32_t jumps = 0;       // history drops by the jump check

private:
    bool IsJump(const PlayerSnapshot& newest, const PlayerSnapshot& next) const;
    void Extrapolate(double t, SampledState& out) const;
    void Interpolate(double t, SampledState& out) const;
};

}  // namespace Vantorel
