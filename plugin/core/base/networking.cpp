#include "plugin/core/base/networking.h"

#include "platform/net/networking_sockets.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/log.h"
#include "plugin/voice/voice.h"

namespace Vantorel {
namespace {

// The library's own warnings, such as messages it dropped for a full receive buffer, belong in
// the session's log.
void LogTransportOutput(ESteamNetworkingSocketsDebugOutputType type, const char* message) {
    if (type <= k_ESteamNetworkingSocketsDebugOutputType_Error) {
        Log::Error("[net] %s", message);
        return;
    }
    Log::Warning("[net] %s", message);
}

}  // namespace

bool InitNetworking() {
    if (!IsMultiplayerEnabled()) return true;
    SteamNetworkingErrMsg error{};
    if (GameNetworkingSockets_Init(nullptr, error)) {
        SteamNetworkingUtils_LibV4()->SetDebugOutputFunction(k_ESteamNetworkingSocketsDebugOutputType_Warning,
                                                             &LogTransportOutput);
        return true;
    }
    Log::Error("Could not initialize GameNetworkingSockets: %s", error);
    return false;
}

void ShutdownNetworking() {
    if (!IsMultiplayerEnabled()) return;
    Voice::Shutdown();
    GameNetworkingSockets_Kill();  // tells what its connections dropped in all
    SteamNetworkingUtils_LibV4()->SetDebugOutputFunction(k_ESteamNetworkingSocketsDebugOutputType_None, nullptr);
}

}  // namespace Vantorel
