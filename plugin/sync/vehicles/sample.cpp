/*
 * Turns a remote car's snapshot history into one pose, velocity and set of controls for the
 * current moment. UpdateRenderDelay keeps the playback delay in step with how regularly snapshots
 * arrive, and Sample subtracts that delay from the server time and looks the result up. A time
 * inside the history is interpolated between its two neighbours, a time before it holds the oldest
 * snapshot, and a time past it is extrapolated for a limited span with braking and turning taken
 * into account. The history has to be ordered by time, oldest first.
 */
#include "plugin/sync/vehicles/sample.h"

#include <algorithm>
#include <cmath>

#include "plugin/sync/common/rotation.h"

namespace Vantorel::VehicleSnapshotBuffer {
namespace {

constexpr double kLinearGap = 0.6;  // s: wider gaps are not bent through velocities
constexpr float kTurnRateLimit = 4;  // rad/s

VehicleSample FromSnapshot(const VehicleSnapshot& s) {
    VehicleSample out;
    out.x = s.x;
    out.y = s.y;
    out.z = s.z;
    out.orientation = s.orientation;
    out.vx = s.vx;
    out.vy = s.vy;
    out.vz = s.vz;
    out.controls = s;
    return out;
}

// Cubic curve from a to b that starts and ends with the given velocities; c runs from 0 to 1.
// Velocities are per second, so they are scaled by the gap. From 0 to 0.4 m in 0.04 s at 10 m/s, c
// = 0.5 gives 0.05 + 0.2 - 0.05 = 0.2, so steady motion stays straight.
float Hermite(float a, float av, float b, float bv, float c, float gap) {
    float c2 = c * c, c3 = c2 * c;
    return (2 * c3 - 3 * c2 + 1) * a + (c3 - 2 * c2 + c) * gap * av + (3 * c2 - 2 * c3) * b + (c3 - c2) * gap * bv;
}

VehicleSample Between(const VehicleSnapshot& a, const VehicleSnapshot& b, double t) {
    double gap = b.time - a.time;
    // Snapshots with practically the same time would divide by zero, so the newer one is taken as
    // it is.
    float c = gap > 0.0001 ? static_cast<float>((t - a.time) / gap) : 1.0f;
    float g = static_cast<float>(gap);
    VehicleSample out;
    // Over a wide gap the velocities, multiplied by it, could swing the curve far off the path.
    if (gap > kLinearGap) {
        out.x = a.x + (b.x - a.x) * c;
        out.y = a.y + (b.y - a.y) * c;
        out.z = a.z + (b.z - a.z) * c;
    } else {
        out.x = Hermite(a.x, a.vx, b.x, b.vx, c, g);
        out.y = Hermite(a.y, a.vy, b.y, b.vy, c, g);
        out.z = Hermite(a.z, a.vz, b.z, b.vz, c, g);
    }
    out.orientation = QuatSlerp(a.orientation, b.orientation, c);
    out.vx = a.vx + (b.vx - a.vx) * c;
    out.vy = a.vy + (b.vy - a.vy) * c;
    out.vz = a.vz + (b.vz - a.vz) * c;
    // Controls are not blended but come whole from the nearer snapshot.
    out.controls = c < 0.5f ? a : b;
    return out;
}

float Speed(const VehicleSnapshot& s) { return std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz); }

// The turn rate between the two newest snapshots, rad/s about an axis; zero when unknown.
void TurnRate(const VehicleSnapshot* prev, const VehicleSnapshot& n, float omega[3]) {
    // Zeroed first, so every early return means no turn.
    omega[0] = omega[1] = omega[2] = 0;
    if (!prev) return;
    double span = n.time - prev->time;
    // Too short a span magnifies noise in the orientation, and too long a one says little about
    // the current turn.
    if (span < 0.01 || span > 0.3) return;
    Engine::Quaternion p = prev->orientation;
    // The rotation that leads from the previous orientation to the newest, with its axis in world
    // space. Negating the vector part inverts a quaternion only if it has unit length.
    Engine::Quaternion r = QuatMul(n.orientation, {-p.i, -p.j, -p.k, p.r});
    // A quaternion and its negative are the same rotation; a positive r picks the shorter way
    // round.
    if (r.r < 0) r = {-r.i, -r.j, -r.k, -r.r};
    float l = std::sqrt(r.i * r.i + r.j * r.j + r.k * r.k);
    if (!(l >= 0.00001f) || !std::isfinite(l)) return;
    // A turn of 0.1 rad in 0.04 s is 2.5 rad/s, while 0.2 rad would be 5 and is cut to 4.
    float rate = std::min(2 * std::atan2(l, r.r) / static_cast<float>(span), kTurnRateLimit);
    omega[0] = r.i / l * rate;
    omega[1] = r.j / l * rate;
    omega[2] = r.k / l * rate;
}

VehicleSample PastNewest(const RemoteVehicleState& state, double t) {
    const VehicleSnapshot& n = state.history.back();
    const VehicleSnapshot* prev = state.history.size() >= 2 ? &state.history[state.history.size() - 2] : nullptr;
    // How far to extrapolate before the position stops advancing. Without jumpCheck an interval of
    // 0.4 s allows 0.53 s, and one of 0.04 s is raised to 0.25 s.
    double horizon = state.jumpCheck ? 0.18 : std::clamp(1.25 * state.interval + 0.03, 0.25, 1.0);
    float u = static_cast<float>(std::min(horizon, t - n.time));
    float speed = Speed(n);
    float k = 1;
    // A nearly standing car is held at its newest snapshot with zero velocity, so it does not
    // creep. This also keeps the divisions by speed below away from zero.
    if (speed < 0.6f) {
        u = 0;
        k = 0;
    } else if (prev && n.time - prev->time > 0.01 && n.time - prev->time < 0.5) {
        float accel = (speed - Speed(*prev)) / static_cast<float>(n.time - prev->time);
        // Only braking is carried on; a car that speeds up is extrapolated at its newest speed.
        if (accel < -0.5f) {
            // Braking ends at standstill, so the car never rolls backwards. u becomes the time
            // that covers the same distance at full speed, and k the share of speed left. At 10
            // m/s, braking at 10 m/s² for 0.2 s covers 1.8 m: u = 0.18 and k = 0.8.
            float m = std::min(speed / -accel, u);
            u = (0.5f * accel * m * m + speed * m) / speed;
            k = std::max(speed + accel * m, 0.0f) / speed;
        }
    }
    float omega[3];
    TurnRate(prev, n, omega);
    float w = std::sqrt(omega[0] * omega[0] + omega[1] * omega[1] + omega[2] * omega[2]);
    float theta = w * u;
    VehicleSample out = FromSnapshot(n);
    // With next to no turn a straight line will do, and the divisions by w below are avoided.
    if (theta < 0.002f) {
        out.x = n.x + n.vx * u;
        out.y = n.y + n.vy * u;
        out.z = n.z + n.vz * u;
        out.vx = n.vx * k;
        out.vy = n.vy * k;
        out.vz = n.vz * k;
        return out;
    }
    // The velocity is split into a part along the turn axis, which stays as it is, and a part
    // across it, which rotates.
    float e[3] = {omega[0] / w, omega[1] / w, omega[2] / w};
    float along = e[0] * n.vx + e[1] * n.vy + e[2] * n.vz;
    float par[3] = {along * e[0], along * e[1], along * e[2]};
    float perp[3] = {n.vx - par[0], n.vy - par[1], n.vz - par[2]};
    float cross[3] = {e[1] * perp[2] - e[2] * perp[1], e[2] * perp[0] - e[0] * perp[2], e[0] * perp[1] - e[1] * perp[0]};
    float s = std::sin(theta), c = std::cos(theta);
    float p[3] = {n.x, n.y, n.z};
    float v[3];
    for (int i = 0; i < 3; ++i) {
        // The rotating velocity summed over the time u, which gives an arc. At 10 m/s and 1 rad/s
        // for 0.5 s the car gets 4.79 m ahead and 1.22 m to the side.
        p[i] += par[i] * u + (s * perp[i] + (1 - c) * cross[i]) / w;
        v[i] = (par[i] + c * perp[i] + s * cross[i]) * k;
    }
    out.x = p[0];
    out.y = p[1];
    out.z = p[2];
    out.vx = v[0];
    out.vy = v[1];
    out.vz = v[2];
    float half = std::sin(theta / 2);
    // The body turns by the same angle as its velocity, so it keeps pointing along the arc. The
    // turn goes on the left because its axis is in world space.
    out.orientation = QuatMul({e[0] * half, e[1] * half, e[2] * half, std::cos(theta / 2)}, n.orientation);
    return out;
}

}  // namespace

void UpdateRenderDelay(RemoteVehicleState& state, float dt) {
    double jitter = state.arrival.jitter, delay = state.arrival.delay;
    // With jumpCheck the arrival delay is added after the clamp, so the target may exceed 0.18 s;
    // otherwise the clamp covers the whole sum.
    double target = state.jumpCheck ? std::clamp(3 * jitter + state.interval + 0.01, 0.075, 0.18) + delay
                                    : std::clamp(1.5 * state.interval + delay + 2 * jitter, 0.1, 0.45);
    // Until three snapshots are in, the delay jumps straight to its target, the call that sees the
    // third included.
    if (!state.settled) {
        state.settled = state.history.size() >= 3;
        state.renderDelay = target;
        return;
    }
    // The delay changes by at most 0.1 s per second, so playback runs at 90 to 110 percent speed
    // instead of jumping. dt must not be negative, or the clamp bounds would be reversed.
    double step = 0.1 * dt;
    state.renderDelay += std::clamp(target - state.renderDelay, -step, step);
}

bool Sample(const RemoteVehicleState& state, double now, VehicleSample& sample) {
    // The sample is left untouched in this case, so callers have to check the result.
    if (state.history.empty()) return false;
    double t = now - state.renderDelay;
    const auto& h = state.history;
    // A single snapshot is held however old it is, since extrapolation starts with the second.
    if (h.size() == 1 || t <= h.front().time) {
        sample = FromSnapshot(h.front());
        return true;
    }
    // The history is oldest first (Insert keeps only newer snapshots): the first one at or after t
    // is found by halving, not by walking up to 32 snapshots of every car each frame; by index,
    // as a deque's iterators take many steps to move.
    size_t low = 1, high = h.size();
    // The snapshot before low is older than t throughout; the check above ensures it for the
    // first. With times 1.00, 1.04, 1.08 and t = 1.05, high drops to 2, then low rises to 2, and
    // the car is placed a quarter of the way from 1.04 to 1.08.
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (h[middle].time < t) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // If low has reached the end, every snapshot is older than t and there is no right-hand
    // neighbour to blend with.
    if (low < h.size()) {
        sample = Between(h[low - 1], h[low], t);
        return true;
    }
    sample = PastNewest(state, t);
    return true;
}

}  // namespace Vantorel::VehicleSnapshotBuffer
