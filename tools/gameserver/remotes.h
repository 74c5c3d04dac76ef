#pragma once
// Scripted remote players: each walks its own circle, announced by a spawn and then reported in
// transform batches (the client's remote players move from these).
#include <cstdint>
#include <vector>

namespace GameServer {

constexpr uint64_t kFirstRemoteId = 1000;
constexpr uint32_t kBatchIntervalMs = 50;  // 20 batches a second

// One SpawnEntity message for each remote player.
std::vector<std::vector<uint8_t>> RemoteSpawns(uint32_t count);

// The transform batches for all remote players at this server time (at most 40 entries each).
std::vector<std::vector<uint8_t>> RemoteBatches(uint32_t count, uint32_t serverTimeMs);

}  // namespace GameServer
