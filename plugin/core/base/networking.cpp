#include "plugin/core/base/networking.h"

#include "platform/net/networking_sockets.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/voice.h"

namespace Vantorel {

bool InitNetworking() {
    if (!IsMultiplayerEnabled()) return true;
    SteamNetworkingErrMsg error{};
    if (GameNetworkingSockets_Init(nullptr, error)) return true;
    Log::Error("Could not initialize GameNetworkingSockets: %s", error);
    return false;
}

void ShutdownNetworking() {
    if (!IsMultiplayerEnabled()) return;
    Voice::Shutdown();
    GameNetworkingSockets_Kill();
}

}  // namespace Vantorel
