#pragma once
// Back-end helpers: what a connect or listen call was given among its options.
#include <cstdint>

#include "platform/net/networking_sockets.h"

namespace Vantorel::Net {

FnSteamNetConnectionStatusChanged StatusCallbackOption(int optionCount, const SteamNetworkingConfigValue_t* options);

// The last Int32 option of that kind; `fallback` when there is none.
int32_t Int32Option(int optionCount, const SteamNetworkingConfigValue_t* options, ESteamNetworkingConfigValue value,
                    int32_t fallback);

}  // namespace Vantorel::Net
