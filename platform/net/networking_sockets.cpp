#include "platform/net/networking_sockets.h"

#include <cstdio>
#include <cstdlib>

bool GameNetworkingSockets_Init(const SteamNetworkingIdentity*, SteamNetworkingErrMsg& errMsg) {
    errMsg[0] = '\0';
    if (const char* forced = std::getenv("VANTOREL_NET_INIT_ERROR")) {
        std::snprintf(errMsg, sizeof errMsg, "%s", forced);
        return false;
    }
    return true;
}

void GameNetworkingSockets_Kill() {}
