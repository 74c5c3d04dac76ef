#pragma once
// Back-end helper: a line for the debug output function that the application set through
// SteamNetworkingUtils (networking_sockets.h), when its detail level asks for that type.
#include "platform/net/networking_sockets.h"

namespace Vantorel::Net {

void DebugOutput(ESteamNetworkingSocketsDebugOutputType type, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace Vantorel::Net
