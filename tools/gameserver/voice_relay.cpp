/*
 * Tracks logged-in clients by voice id and builds the messages that logins and voice payloads call
 * for. It sends nothing itself: Join and Relay return deliveries for the caller to pass on. A
 * client must Join before Relay accepts its frames, and Leave ends that.
 */
#include "tools/gameserver/voice_relay.h"

#include "tools/gameserver/codec.h"
#include "tools/gameserver/remotes.h"
#include "tools/gameserver/wire_bytes.h"

namespace GameServer {
namespace {

constexpr uint8_t kVoiceChannel = 2;

}  // namespace

std::vector<uint8_t> VoiceRelay::SpawnOf(uint64_t id) const {
    return EncodeSpawn(id, kRemotePlayerRecord, peerAt_[0], peerAt_[1], peerAt_[2]);
}

std::vector<VoiceRelay::Delivery> VoiceRelay::Join(Client client) {
    std::vector<Delivery> deliveries;
    if (ids_.contains(client)) return deliveries;
    // Leave never lowers the counter, so an id is not given out twice.
    uint64_t id = kFirstVoiceId + ++logins_;
    for (const auto& [other, otherId] : ids_) {
        deliveries.push_back({other, SpawnOf(id), true});
        deliveries.push_back({client, SpawnOf(otherId), true});
    }
    // Entered after the loop, so a newcomer gets no spawn of itself.
    ids_[client] = id;
    return deliveries;
}

void VoiceRelay::Leave(Client client) { ids_.erase(client); }

std::vector<VoiceRelay::Delivery> VoiceRelay::Relay(Client from, std::span<const uint8_t> payload) const {
    std::vector<Delivery> deliveries;
    auto sender = ids_.find(from);
    // Three bytes are the radio byte, the sequence and at least one packet byte, which also keeps
    // the indexing below in range.
    if (sender == ids_.end() || payload.size() < 3) return deliveries;
    Writer record;
    record.U64(sender->second).U8(payload[0] != 0 ? 1 : 0).U8(payload[1]).Bytes(payload.subspan(2));
    std::vector<uint8_t> message = Frame(kVoiceChannel, kVoiceFrame, record.bytes);
    for (const auto& [other, otherId] : ids_) {
        if (other != from) deliveries.push_back({other, message, false});
    }
    return deliveries;
}

}  // namespace GameServer
