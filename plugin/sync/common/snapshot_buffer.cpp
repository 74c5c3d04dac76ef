/*
 * Holds a player's snapshots in time order and answers where the player was at a given time. Push
 * filters, completes and appends what arrives. Sample then picks one of three ways by where the
 * time falls: standing at the oldest snapshot, Interpolate between two neighbours, or Extrapolate
 * past the newest. The strict order by time that Push keeps is what Interpolate's binary search
 * rests on. The epoch counter goes up whenever the history is dropped, so a reader can tell that
 * positions before and after do not belong together.
 */
#include "plugin/sync/common/snapshot_buffer.h"

#include <algorithm>
#include <cmath>

#include "plugin/sync/common/rotation.h"

namespace Vantorel {
namespace {

float HorizontalSpeed(const PlayerSnapshot& s) { return std::hypot(s.vx, s.vy); }

float Distance(const PlayerSnapshot& a, const PlayerSnapshot& b) {
    float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint8_t GaitOfSpeed(float h) {
    if (h < 0.3f) return 0;
    if (h < 2.4f) return 1;
    if (h < 5.0f) return 2;
    return 3;
}

// A tangent of the Hermite curve, no longer than `limit`.
void LimitLength(float& x, float& y, float limit) {
    float length = std::hypot(x, y);
    // A zero vector returns here too, so the divisions below never have a zero length.
    if (length <= limit) return;
    x *= limit / length;
    y *= limit / length;
}

}  // namespace

bool SnapshotBuffer::IsJump(const PlayerSnapshot& newest, const PlayerSnapshot& next) const {
    // An unsent velocity is still to be derived at this point, so only a sent one counts for the
    // new snapshot.
    float speed = std::max(HorizontalSpeed(newest), next.velocitySent ? HorizontalSpeed(next) : 0.0f);
    float dt = static_cast<float>(next.time - newest.time);
    // A standing player may move 4 m in 0.05 s, since 12 * 0.05 = 0.6 is raised to 4; at 6 m/s
    // over a full second the limit is 21 m.
    float limit = std::max(4.0f, (1.5f * speed + 12) * std::clamp(dt, 0.05f, 1.0f));
    return Distance(newest, next) > limit;
}

void SnapshotBuffer::Push(PlayerSnapshot s, double senderInterval, double now) {
    // Taken over even when the snapshot itself is dropped below.
    interval = std::clamp(senderInterval, 0.02, 1.0);
    if (!snapshots.empty() && snapshots.back().time >= s.time) return;
    // Must come before the velocity is derived: with the history cleared there is no previous
    // snapshot, and the jump does not turn into a huge speed.
    if (strictMode && !snapshots.empty() && IsJump(snapshots.back(), s)) {
        snapshots.clear();
        ++epoch;
        ++jumps;
    }
    if (!s.velocitySent) {
        s.vx = s.vy = s.vz = 0;
        double dt = snapshots.empty() ? 0 : s.time - snapshots.back().time;
        // Over a gap of 0.5 s or more, or a tiny one, the velocity stays zero, and a missing gait
        // then becomes idle.
        if (dt > 0.001 && dt < 0.5) {
            const PlayerSnapshot& newest = snapshots.back();
            s.vx = static_cast<float>((s.x - newest.x) / dt);
            s.vy = static_cast<float>((s.y - newest.y) / dt);
            s.vz = static_cast<float>((s.z - newest.z) / dt);
        }
    }
    if (!s.gaitSent) {
        s.gait = GaitOfSpeed(HorizontalSpeed(s));
        s.vertical = std::fabs(s.vz) > 2.5f ? 1 : 0;
    }
    arrival.Record(now, s.time);
    snapshots.push_back(s);
    while (snapshots.size() > kCapacity) snapshots.pop_front();
}

void SnapshotBuffer::Restart() {
    snapshots.clear();
    // Unlike the jump check this leaves the jump count alone; the arrival statistics are kept in
    // both cases.
    ++epoch;
}

bool SnapshotBuffer::Sample(double t, SampledState& out) const {
    if (snapshots.empty()) return false;
    out = SampledState{};
    // No extrapolation into the past: the player stands at its oldest known place. A lone snapshot
    // asked for at its own time also lands here.
    if (t <= snapshots.front().time) {
        static_cast<PlayerSnapshot&>(out) = snapshots.front();
        out.vx = out.vy = out.vz = 0;
        out.gait = 0;
    } else if (t >= snapshots.back().time) {
        Extrapolate(t, out);
    } else {
        Interpolate(t, out);
    }
    out.time = t;
    return true;
}

// Past the newest snapshot: an idle player stands; in strict mode the player goes on at its
// velocity for at most 0.18 s; otherwise it coasts to a stop within a window of 1.5 intervals.
void SnapshotBuffer::Extrapolate(double t, SampledState& out) const {
    const PlayerSnapshot& newest = snapshots.back();
    static_cast<PlayerSnapshot&>(out) = newest;
    float dt = static_cast<float>(t - newest.time);
    // The position is held even if a velocity was sent, and extrapolationAge and starved stay 0
    // however old the snapshot is.
    if (newest.gait == 0) {
        out.vx = out.vy = 0;
        out.vz = newest.vertical ? newest.vz : 0;
        return;
    }
    out.vz = 0;
    out.extrapolationAge = dt;
    if (strictMode) {
        float e = std::clamp(dt, 0.0f, 0.18f);
        out.x = newest.x + e * newest.vx;
        out.y = newest.y + e * newest.vy;
        out.starved = dt > 0.18f ? 1 : 0;
    } else {
        // An interval of 0.04 s gives 0.06, raised to 0.1 s; slow senders get 0.3 s at most.
        float window = static_cast<float>(std::clamp(1.5 * interval, 0.1, 0.3));
        // Speed decays with a time constant of 0.2 s, and 0.2 * (1 - g) * v is the distance
        // covered meanwhile. At 4 m/s after 0.05 s, g is 0.78 and the player has gone about 0.18
        // m.
        float g = std::exp(-std::min(window, dt) / 0.2f);
        out.x = newest.x + 0.2f * (1 - g) * newest.vx;
        out.y = newest.y + 0.2f * (1 - g) * newest.vy;
        out.vx = g * newest.vx;
        out.vy = g * newest.vy;
        out.starved = dt > window ? 1 : 0;
    }
    // Once starved the player stays where the window ended, because the time used for the position
    // is capped, and it is shown standing.
    if (!out.starved) return;
    out.vx = out.vy = 0;
    out.gait = 0;
}

void SnapshotBuffer::Interpolate(double t, SampledState& out) const {
    // Oldest first (Push keeps only newer snapshots): found by halving, each copy every frame.
    auto after = std::lower_bound(snapshots.begin() + 1, snapshots.end(), t,
                                  [](const PlayerSnapshot& s, double time) { return s.time < time; });
    if (after == snapshots.end()) --after;
    const PlayerSnapshot& b = *after;
    // The search starts at the second snapshot, so there is always one before the one found.
    const PlayerSnapshot& a = *(after - 1);
    float gap = static_cast<float>(b.time - a.time);
    float c = gap > 0.0001f ? std::clamp(static_cast<float>((t - a.time) / gap), 0.0f, 1.0f) : 1.0f;
    // Copies the flags of the nearer snapshot, the later one at exactly half way; the fields that
    // blend are overwritten below.
    static_cast<PlayerSnapshot&>(out) = c < 0.5f ? a : b;
    auto lerp = [c](float from, float to) { return from + (to - from) * c; };
    out.x = lerp(a.x, b.x);
    out.y = lerp(a.y, b.y);
    out.z = lerp(a.z, b.z);
    if (hermite && gap > 0.005f && gap < 0.5f) {
        // Twice the distance moved plus 2 cm. With 1 cm moved in 0.1 s at a sent 5 m/s, the
        // tangent of 0.5 m is cut to 0.04, which keeps the curve from swinging far past its ends.
        float limit = 2 * std::hypot(b.x - a.x, b.y - a.y) + 0.02f;
        float m0x = gap * a.vx, m0y = gap * a.vy, m1x = gap * b.vx, m1y = gap * b.vy;
        LimitLength(m0x, m0y, limit);
        LimitLength(m1x, m1y, limit);
        float c2 = c * c, c3 = c2 * c;
        // Weights of the cubic: at c = 0 only h00 is 1 and at c = 1 only h01, so the curve meets
        // both snapshots. The velocities were multiplied by the gap because c runs over 0..1, not
        // over seconds.
        float h00 = 2 * c3 - 3 * c2 + 1, h10 = c3 - 2 * c2 + c, h01 = 3 * c2 - 2 * c3, h11 = c3 - c2;
        out.x = h00 * a.x + h10 * m0x + h01 * b.x + h11 * m1x;
        out.y = h00 * a.y + h10 * m0y + h01 * b.y + h11 * m1y;
    }
    out.vx = lerp(a.vx, b.vx);
    out.vy = lerp(a.vy, b.vy);
    out.vz = lerp(a.vz, b.vz);
    out.aimPitch = lerp(a.aimPitch, b.aimPitch);
    // From 350 to 10 the strict blend passes through 0, the other one through 360, unwrapped.
    out.yaw = strictMode ? SlerpYawDeg(a.yaw, b.yaw, c) : LerpAngleDeg(a.yaw, b.yaw, c);
    out.aimYaw = strictMode ? SlerpYawDeg(a.aimYaw, b.aimYaw, c) : LerpAngleDeg(a.aimYaw, b.aimYaw, c);
    // A stopping player keeps its earlier gait until the sample reaches the idle snapshot.
    out.gait = b.gait != 0 ? b.gait : a.gait;
    out.gaitSent = b.gaitSent;
}

}  // namespace Vantorel
