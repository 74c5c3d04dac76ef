#pragma once
// The network game system: the one game system of a game instance that plays the network
// session. Its members, its registration, its tick and its game stop come with the session.
namespace Vantorel {

class NetworkGameSystem {
public:
    // The per-frame tick; dt in seconds, 0 to 0.25. Game thread only.
    void GameTick(float dt);
    // The Running state's end. Game thread only.
    void GameStop();
};

// The system of the current game instance; null while the game has none.
NetworkGameSystem* GetNetworkGameSystemInstance();

}  // namespace Vantorel
