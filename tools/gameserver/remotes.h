#pragma once
// Scripted remote players: each walks its own circle at 2 m/s, facing its way, announced by a
// spawn and then reported in transform batches (the client's remote players move from these).
// They are citizens of the game's database ("Character.CitizenRichMaleCasual"). A remote player
// whose pose the server sent stands where it was until its pose ends, as a posing player does.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/gameserver/codec.h"

namespace GameServer {

constexpr uint64_t kFirstRemoteId = 1000;
constexpr uint64_t kRemotePlayerRecord = 0x1F1B6AA3BCull;  // "Character.CitizenRichMaleCasual"
constexpr uint32_t kBatchIntervalMs = 50;  // 20 batches a second

// One SpawnEntity message for each remote player.
std::vector<std::vector<uint8_t>> RemoteSpawns(uint32_t count);

// A remote player's pose as a character text of the server tells it: "EMOTE|netId|id" starts
// one, an empty id ends it.
struct PoseChange {
    uint64_t netId = 0;
    bool posing = false;
};
std::optional<PoseChange> PoseChangeOf(const std::string& text);

// The transform batches for the remote players at this server time (at most 40 entries each),
// without those that were destroyed, those in `standing` (network id to the server time its pose
// began) standing still where they were then, followed by `others` (the cars' entries).
std::vector<std::vector<uint8_t>> RemoteBatches(uint32_t count, uint32_t serverTimeMs,
                                                const std::set<uint64_t>& destroyed = {},
                                                std::vector<BatchEntry> others = {},
                                                const std::map<uint64_t, uint32_t>& standing = {});

}  // namespace GameServer
