/*
 * Keeps a remote car's snapshots in strictly rising time and answers from the newest one. Insert
 * refuses what is late, notes the arrival, then lets IsJump decide whether the old track still
 * connects to the new snapshot.
 */
#include "plugin/sync/vehicles/history.h"

#include <algorithm>
#include <cmath>

namespace Vantorel::VehicleSnapshotBuffer {
namespace {

float Speed(const VehicleSnapshot& s) { return std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz); }

bool IsJump(const VehicleSnapshot& newest, const VehicleSnapshot& next) {
    float dx = next.x - newest.x, dy = next.y - newest.y, dz = next.z - newest.z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    float speed = std::max(Speed(newest), Speed(next));
    float dt = static_cast<float>(next.time - newest.time);
    // At 20 m/s the allowance is 50 m per second: 0.04 s gives 2 m, so the floor of 6 m counts,
    // and 0.5 s gives 25 m.
    return distance > std::max(6.0f, (1.5f * speed + 20) * std::clamp(dt, 0.04f, 1.0f));
}

}  // namespace

void Insert(RemoteVehicleState& state, const VehicleSnapshot& s, double now) {
    // A replacement or late snapshot returns here, so it enters neither the arrival statistics nor
    // the jump check.
    if (!state.history.empty() && state.history.back().time >= s.time) {
        if (state.history.back().time == s.time) state.history.back() = s;
        return;
    }
    state.arrival.Record(now, s.time);
    if (state.jumpCheck && !state.history.empty() && IsJump(state.history.back(), s)) {
        ++state.jumps;
        state.history.clear();
        // Cleared together with the history, as the delay was settled on the track just dropped.
        state.settled = false;
    }
    state.history.push_back(s);
    while (state.history.size() > RemoteVehicleState::kCapacity) state.history.pop_front();
}

double LagPastNewest(const RemoteVehicleState& state, double t) {
    if (state.history.empty()) return 0;
    return t - state.renderDelay - state.history.back().time;
}

Engine::Quaternion ReceivedOrientation(const RemoteVehicleState& state, Engine::Quaternion q) {
    if (q.i * q.i + q.j * q.j + q.k * q.k + q.r * q.r >= 0.5f) return q;
    if (state.history.empty()) return {0, 0, 0, 1};
    return state.history.back().orientation;
}

}  // namespace Vantorel::VehicleSnapshotBuffer
