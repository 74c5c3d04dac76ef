#include "plugin/core/network_game_system.h"

namespace Vantorel {

// The session's tick comes with the network session work.
void NetworkGameSystem::GameTick(float) {}

// The session's game stop comes with the network session work.
void NetworkGameSystem::GameStop() {}

// No game instance holds a network game system until its class is registered with the session
// work.
NetworkGameSystem* GetNetworkGameSystemInstance() { return nullptr; }

}  // namespace Vantorel
