#pragma once
// Back-end helper: the status callback a connect or listen call was given among its options.
#include "platform/net/networking_sockets.h"

namespace Vantorel::Net {

FnSteamNetConnectionStatusChanged StatusCallbackOption(int optionCount, const SteamNetworkingConfigValue_t* options);

}  // namespace Vantorel::Net
