/*
 * Computes where scripted players are on their circles and encodes that as spawns and transform
 * batches. A place follows from index and time alone, so no state is kept between calls. The
 * caller tracks who is destroyed or posing: it can read pose texts with PoseChangeOf, and passes
 * the time each pose began to RemoteBatches, which evaluates the circle at that time instead of
 * now.
 */
#include "tools/gameserver/remotes.h"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace GameServer {
namespace {

constexpr size_t kMaxEntries = 40;
constexpr double kRadius = 4;         // metres
constexpr double kAngularSpeed = 0.5;  // radians a second: 2 m/s along the circle

struct Place {
    double x, y, z, yaw, vx, vy;
};

// Centres lie 3 m apart along x, and each player starts one radian further round than the one
// before. The velocity is the derivative of the position, so the two must change together. Player
// 0 at 0 s is at (4, 0) moving (0, 2), which gives yaw 0.
Place PlaceOf(uint32_t index, double seconds) {
    double centreX = 3.0 * index;
    double angle = kAngularSpeed * seconds + index;
    Place p;
    p.x = centreX + kRadius * std::cos(angle);
    p.y = kRadius * std::sin(angle);
    p.z = 0;
    p.vx = -kRadius * kAngularSpeed * std::sin(angle);
    p.vy = kRadius * kAngularSpeed * std::cos(angle);
    // Facing along the way it walks: the game's heading turns from north (+y) toward west (-x).
    p.yaw = std::fmod(std::atan2(-p.vx, p.vy) * 180 / std::numbers::pi + 360, 360);
    return p;
}

}  // namespace

std::optional<PoseChange> PoseChangeOf(const std::string& text) {
    const std::string head = "EMOTE|";
    if (!text.starts_with(head)) return std::nullopt;
    size_t bar = text.find('|', head.size());
    if (bar == std::string::npos || bar == head.size()) return std::nullopt;
    std::string netId = text.substr(head.size(), bar - head.size());
    // 19 digits fit in 64 bits whatever they are, so stoull cannot overflow; the empty id, on
    // which it would throw, is refused above.
    if (netId.find_first_not_of("0123456789") != std::string::npos || netId.size() > 19) return std::nullopt;
    // "EMOTE|1001|" has 11 characters with its second bar at 10, so nothing follows and the pose
    // ends.
    return PoseChange{std::stoull(netId), bar + 1 < text.size()};
}

std::vector<std::vector<uint8_t>> RemoteSpawns(uint32_t count) {
    std::vector<std::vector<uint8_t>> messages;
    for (uint32_t i = 0; i < count; ++i) {
        Place p = PlaceOf(i, 0);
        messages.push_back(EncodeSpawn(kFirstRemoteId + i, kRemotePlayerRecord, static_cast<float>(p.x),
                                       static_cast<float>(p.y), static_cast<float>(p.z)));
    }
    return messages;
}

std::vector<std::vector<uint8_t>> RemoteBatches(uint32_t count, uint32_t serverTimeMs,
                                                const std::set<uint64_t>& destroyed, std::vector<BatchEntry> others,
                                                const std::map<uint64_t, uint32_t>& standing) {
    std::vector<BatchEntry> entries;
    double seconds = serverTimeMs / 1000.0;
    for (uint32_t i = 0; i < count; ++i) {
        if (destroyed.contains(kFirstRemoteId + i)) continue;
        auto stood = standing.find(kFirstRemoteId + i);
        Place p = PlaceOf(i, stood == standing.end() ? seconds : stood->second / 1000.0);
        // Position and yaw are already frozen by the earlier time; without this the entry would
        // still report 2 m/s.
        if (stood != standing.end()) p.vx = p.vy = 0;
        BatchEntry e;
        e.netId = static_cast<uint32_t>(kFirstRemoteId + i);
        e.time = serverTimeMs;
        e.x = p.x;
        e.y = p.y;
        e.z = p.z;
        e.yaw = p.yaw;
        e.interval = kBatchIntervalMs / 1000.0;
        e.gait = 1;
        e.velocity = std::array<double, 3>{p.vx, p.vy, 0};
        entries.push_back(e);
    }
    // These are not checked against `destroyed`, so the caller must have left such entries out.
    for (BatchEntry& e : others) {
        e.interval = kBatchIntervalMs / 1000.0;
        entries.push_back(e);
    }
    std::vector<std::vector<uint8_t>> messages;
    // 46 entries make messages of 40 and 6; no entries make no message.
    for (size_t first = 0; first < entries.size(); first += kMaxEntries) {
        std::vector<BatchEntry> part(entries.begin() + first, entries.begin() + std::min(entries.size(), first + kMaxEntries));
        messages.push_back(EncodeTransformBatch(serverTimeMs, part));
    }
    return messages;
}

}  // namespace GameServer
