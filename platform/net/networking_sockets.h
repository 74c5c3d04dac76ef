#pragma once
// The transport the plug-in speaks to the game server through, shaped after GameNetworkingSockets:
// the same names, argument order, result numbers and threading rules. On this machine the calls
// are served by a stand-in back-end (ENet over UDP, or an in-memory fake for unit tests).
#include <cstdint>

// The library's error text buffer: the caller owns it, the library writes a terminated text.
using SteamNetworkingErrMsg = char[1024];

// Who this end is. The plug-in never sets an identity; the type exists for the call's shape.
struct SteamNetworkingIdentity {
    int m_eType = 0;
};

// Starts the library. False with a text in errMsg when it cannot start.
// On this machine, VANTOREL_NET_INIT_ERROR set to a text makes the start fail with that text.
bool GameNetworkingSockets_Init(const SteamNetworkingIdentity* identity, SteamNetworkingErrMsg& errMsg);

// Stops the library and drops every connection. Harmless when it is not started.
void GameNetworkingSockets_Kill();
