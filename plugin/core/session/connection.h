#pragma once
// The connection to the game server and the login: the server's address and port from the
// game's command line, the one connection a game instance attempts, the connection's state
// changes and the login's answer. The members that act on a session are
// NetworkGameSystem::ConnectToServer, HandleConnectionStatus and HandleLoginResult.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/networking_sockets.h"

namespace Vantorel {

// The port option's value: its leading decimal whole number, blanks and a sign allowed before
// it. Text that does not begin with a number, a number outside the signed 32-bit range, and a
// number that is no port (1 to 65535) give none.
std::optional<uint16_t> ParseServerPort(std::string_view text);

struct ServerEndpoint {
    std::string address;
    uint16_t port = 0;
    bool operator==(const ServerEndpoint&) const = default;
};

// The server to connect to: both options present and the port usable. A port option that is
// not usable, and an address without a port, are logged once here.
std::optional<ServerEndpoint> ReadServerEndpoint(std::string_view commandLine);

// The connection's status callback: runs inside RunCallbacks on the game thread and hands the
// change to the current game instance's network game system.
void OnConnectionStatusChanged(SteamNetConnectionStatusChangedCallback_t* change);

// Sets up the package service's folders and keys for the next connection.
void ConfigurePackages();

// The address, ":" and the port of the last connection attempt.
std::string ServerId();

// Stops the package service; a failure is logged, never thrown.
void StopPackages();

}  // namespace Vantorel
