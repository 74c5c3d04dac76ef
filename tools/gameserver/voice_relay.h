#pragma once
// Voice between the game server's logged-in clients (--voice-relay): each client gets the network
// id 2000 + n, n counting logins from 1. A new client is announced to every other logged-in
// client by a SpawnEntity of its id at the peers' place, and every other client to it the same
// way; each client's VoiceFrame goes on, unreliable, to every other logged-in client as spoken by
// the sender's id, with the radio byte as flag bit 0 and the same sequence and packet.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace GameServer {

constexpr uint64_t kFirstVoiceId = 2000;

class VoiceRelay {
public:
    using Client = uint32_t;  // the connection
    struct Delivery {
        Client to;
        std::vector<uint8_t> message;
        bool reliable;
    };

    explicit VoiceRelay(std::array<float, 3> peerAt) : peerAt_(peerAt) {}

    // The spawns that a login brings about.
    std::vector<Delivery> Join(Client client);
    void Leave(Client client);
    // A client's VoiceFrame payload (radio, sequence, Opus packet); nothing for a client that has
    // not logged in or a payload without packet bytes.
    std::vector<Delivery> Relay(Client from, std::span<const uint8_t> payload) const;

private:
    std::vector<uint8_t> SpawnOf(uint64_t id) const;

    std::array<float, 3> peerAt_;
    std::map<Client, uint64_t> ids_;
    uint64_t logins_ = 0;
};

}  // namespace GameServer
