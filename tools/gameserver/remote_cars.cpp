#include "tools/gameserver/remote_cars.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace GameServer {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStraight = 30;   // metres
constexpr double kRadius = 10;     // metres
constexpr double kTopSpeed = 12;   // m/s
constexpr double kPullAway = 3;    // seconds from standing to top speed
constexpr double kBraking = 2;     // seconds from top speed to standing
constexpr double kStanding = 2;    // seconds
constexpr double kLap = 2 * kStraight + 2 * kPi * kRadius;
constexpr double kPullAwayDistance = kTopSpeed * kPullAway / 2;
constexpr double kBrakingDistance = kTopSpeed * kBraking / 2;
constexpr double kCruise = (kLap - kPullAwayDistance - kBrakingDistance) / kTopSpeed;
constexpr double kCycle = kPullAway + kCruise + kBraking + kStanding;
constexpr double kCurveSteer = 0.5;

// Distance along the lap, speed and pedals `t` seconds into a cycle that starts standing.
struct Drive {
    double distance, speed, throttle, brake;
};

Drive DriveAt(double t) {
    double a = kTopSpeed / kPullAway, b = kTopSpeed / kBraking;
    if (t < kPullAway) return {a * t * t / 2, a * t, 1, 0};
    t -= kPullAway;
    if (t < kCruise) return {kPullAwayDistance + kTopSpeed * t, kTopSpeed, 0.3, 0};
    t -= kCruise;
    double cruised = kPullAwayDistance + kTopSpeed * kCruise;
    if (t < kBraking) return {cruised + kTopSpeed * t - b * t * t / 2, kTopSpeed - b * t, 0, 1};
    return {kLap, 0, 0, 1};
}

// The point `s` metres along the course of centre (cx, cy), its direction and curve steer. The lap
// starts halfway along the near straight (heading +x), where the cars stop.
void CourseAt(double s, double cx, double cy, CarPlace& p) {
    s = std::fmod(s + kStraight / 2, kLap);
    double arc = kPi * kRadius;
    double dx = 0, dy = 0;
    p.steer = 0;
    if (s < kStraight) {
        p.x = cx - kStraight / 2 + s;
        p.y = cy - kRadius;
        dx = 1;
    } else if (s < kStraight + arc) {
        double angle = -kPi / 2 + (s - kStraight) / kRadius;
        p.x = cx + kStraight / 2 + kRadius * std::cos(angle);
        p.y = cy + kRadius * std::sin(angle);
        dx = -std::sin(angle);
        dy = std::cos(angle);
        p.steer = kCurveSteer;
    } else if (s < 2 * kStraight + arc) {
        p.x = cx + kStraight / 2 - (s - kStraight - arc);
        p.y = cy + kRadius;
        dx = -1;
    } else {
        double angle = kPi / 2 + (s - 2 * kStraight - arc) / kRadius;
        p.x = cx - kStraight / 2 + kRadius * std::cos(angle);
        p.y = cy + kRadius * std::sin(angle);
        dx = -std::sin(angle);
        dy = std::cos(angle);
        p.steer = kCurveSteer;
    }
    p.yaw = std::fmod(std::atan2(-dx, dy) * 180 / kPi + 360, 360);
    p.vx = dx;
    p.vy = dy;
}

}  // namespace

CarPlace CarPlaceOf(uint32_t index, double seconds) {
    // Each car on its own course, 30 m further north, and its cycle shifted by half a cycle from
    // the one before, so that a short run sees one car stop.
    double t = std::fmod(seconds + index * kCycle / 2, kCycle);
    Drive drive = DriveAt(t);
    CarPlace p;
    CourseAt(drive.distance, 0, 30.0 + 30.0 * index, p);
    p.vx *= drive.speed;
    p.vy *= drive.speed;
    if (drive.speed == 0) p.steer = 0;
    p.throttle = drive.throttle;
    p.brake = drive.brake;
    return p;
}

std::vector<std::vector<uint8_t>> RemoteCarSpawns(uint32_t count) {
    std::vector<std::vector<uint8_t>> messages;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t id = kFirstRemoteCarId + i;
        CarPlace p = CarPlaceOf(i, 0);
        messages.push_back(EncodeSpawn(id, kRemoteCarRecord, static_cast<float>(p.x), static_cast<float>(p.y), 0));
        // The car's uid, plate, flags, kind, colour and owner epoch.
        messages.push_back(EncodeText(kSyncText, "WV|" + std::to_string(id) + "|0|0|0|player|0|1"));
    }
    return messages;
}

std::vector<BatchEntry> RemoteCarEntries(uint32_t count, uint32_t serverTimeMs, const std::set<uint64_t>& destroyed) {
    std::vector<BatchEntry> entries;
    double seconds = serverTimeMs / 1000.0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t id = kFirstRemoteCarId + i;
        if (destroyed.contains(id)) continue;
        CarPlace p = CarPlaceOf(i, seconds);
        BatchEntry e;
        e.netId = static_cast<uint32_t>(id);
        e.time = serverTimeMs;
        e.x = p.x;
        e.y = p.y;
        e.yaw = p.yaw;
        BatchEntry::Vehicle v;
        double half = p.yaw * kPi / 360;
        v.q[2] = std::sin(half);
        v.q[3] = std::cos(half);
        v.v[0] = p.vx;
        v.v[1] = p.vy;
        v.steer = p.steer;
        v.throttle = p.throttle;
        v.brake = p.brake;
        double speed = std::hypot(p.vx, p.vy);
        v.rpm = static_cast<uint16_t>(800 + speed / kTopSpeed * 5200);
        e.vehicle = v;
        entries.push_back(e);
    }
    return entries;
}

}  // namespace GameServer
