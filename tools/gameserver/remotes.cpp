#include "tools/gameserver/remotes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/gameserver/codec.h"

namespace GameServer {
namespace {

constexpr size_t kMaxEntries = 40;
constexpr double kRadius = 4;         // metres
constexpr double kAngularSpeed = 0.5;  // radians a second: 2 m/s along the circle
constexpr uint64_t kPlayerRecord = 0x0000000b1c5a2f4eull;  // a stand-in character record

struct Place {
    double x, y, z, yaw, vx, vy;
};

Place PlaceOf(uint32_t index, double seconds) {
    double centreX = 3.0 * index;
    double angle = kAngularSpeed * seconds + index;
    Place p;
    p.x = centreX + kRadius * std::cos(angle);
    p.y = kRadius * std::sin(angle);
    p.z = 0;
    p.vx = -kRadius * kAngularSpeed * std::sin(angle);
    p.vy = kRadius * kAngularSpeed * std::cos(angle);
    // Facing along the way it walks.
    p.yaw = std::fmod(std::atan2(p.vy, p.vx) * 180 / std::numbers::pi + 360, 360);
    return p;
}

}  // namespace

std::vector<std::vector<uint8_t>> RemoteSpawns(uint32_t count) {
    std::vector<std::vector<uint8_t>> messages;
    for (uint32_t i = 0; i < count; ++i) {
        Place p = PlaceOf(i, 0);
        messages.push_back(EncodeSpawn(kFirstRemoteId + i, kPlayerRecord, static_cast<float>(p.x),
                                       static_cast<float>(p.y), static_cast<float>(p.z)));
    }
    return messages;
}

std::vector<std::vector<uint8_t>> RemoteBatches(uint32_t count, uint32_t serverTimeMs) {
    std::vector<std::vector<uint8_t>> messages;
    double seconds = serverTimeMs / 1000.0;
    for (uint32_t first = 0; first < count; first += kMaxEntries) {
        std::vector<BatchEntry> entries;
        for (uint32_t i = first; i < std::min<uint32_t>(count, first + kMaxEntries); ++i) {
            Place p = PlaceOf(i, seconds);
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
        messages.push_back(EncodeTransformBatch(serverTimeMs, entries));
    }
    return messages;
}

}  // namespace GameServer
