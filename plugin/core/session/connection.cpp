#include "plugin/core/session/connection.h"

#include <cctype>
#include <exception>
#include <limits>

#include "platform/win/command_line.h"
#include "platform/win/paths.h"
#include "platform/win/known_folders.h"
#include "platform/win/text.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/core/base/game_folder.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/packages/package_service.h"
#include "plugin/packages/trusted_key.h"

namespace Vantorel {
namespace {

using Wire::ClientBound::AuthResult;

// The account name goes to the server as GetUserNameW fills its buffer of 256 characters; a
// longer one cannot be read and is sent empty.
std::string LoginUserName() {
    constexpr size_t kMaxUserName = 256;
    std::string name = Win::GetUserName();
    return Win::Widen(name).size() > kMaxUserName ? std::string() : name;
}

// Game thread only: written by each connection attempt, read by the login.
std::string& LastServerId() {
    static std::string serverId;
    return serverId;
}

std::optional<int64_t> LeadingWholeNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return value;
}

// The service's thread may fail to start or stop; that must not reach the engine's frame. The
// service then stays inactive and the built-in content is used.
template <class Call>
void GuardPackageService(const char* what, Call call) {
    try {
        call(Packages::PackageService::Instance());
    } catch (const std::exception& failure) {
        Log::Error("[packages] the package service cannot %s: %s", what, failure.what());
    }
}

void LogPackages(Packages::LogLevel level, std::string_view text) {
    std::string line(text);
    if (level == Packages::LogLevel::Warning) {
        Log::Warning("[packages] %s", line.c_str());
        return;
    }
    Log::Info("[packages] %s", line.c_str());
}

}  // namespace

std::optional<uint16_t> ParseServerPort(std::string_view text) {
    std::optional<int64_t> number = LeadingWholeNumber(text);
    if (!number || *number < 1 || *number > std::numeric_limits<uint16_t>::max()) return std::nullopt;
    return static_cast<uint16_t>(*number);
}

std::optional<ServerEndpoint> ReadServerEndpoint(std::string_view commandLine) {
    std::optional<std::string> address = ReadServerOption(commandLine, "address");
    std::optional<std::string> portText = ReadServerOption(commandLine, "port");
    std::optional<uint16_t> port = portText ? ParseServerPort(*portText) : std::nullopt;
    if (portText && !port) {
        Log::Warning("The server port \"%s\" is not a port number (1 to 65535); no connection is made", portText->c_str());
    } else if (address && !portText) {
        Log::Warning("No server port on the command line; no connection is made");
    }
    if (!address || !port) return std::nullopt;
    return ServerEndpoint{*address, *port};
}

void ConfigurePackages() {
    std::optional<std::string> pluginFolder = GamePluginFolder();
    if (!pluginFolder) return;
    std::optional<std::filesystem::path> cache = Win::ToHostPath(*pluginFolder + "\\packages");
    std::optional<std::filesystem::path> builtIn = Win::ToHostPath(*pluginFolder + "\\ui");
    if (!cache || !builtIn) return;
    Packages::PackageService& service = Packages::PackageService::Instance();
    service.Configure(*cache, &LogPackages, {Packages::BuiltInTrustedKey()});
    service.RegisterBuiltIn("ui", *builtIn, 0);
}

std::string ServerId() { return LastServerId(); }

void StopPackages() {
    GuardPackageService("stop", [](Packages::PackageService& service) { service.Stop(); });
}

void OnConnectionStatusChanged(SteamNetConnectionStatusChangedCallback_t* change) {
    Log::Info("Connection Status Changed (%d): %s", static_cast<int>(change->m_info.m_eState),
              change->m_info.m_szEndDebug);
    if (NetworkGameSystem* system = GetNetworkGameSystemInstance()) system->HandleConnectionStatus(*change);
}

// One attempt per game instance, whatever its outcome; there is no reconnection.
void NetworkGameSystem::ConnectOnce() {
    std::optional<ServerEndpoint> server = ReadServerEndpoint(Win::GetCommandLineA());
    if (server) ConnectToServer(server->address, server->port);
    connectAttempted = true;
    fatal.connectRequested = server.has_value();
}

bool NetworkGameSystem::ConnectToServer(const std::string& address, uint16_t port) {
    Log::Info("Trying to connect to server at %s:%d", address.c_str(), port);
    ConfigurePackages();
    std::string text = address + ":" + std::to_string(port);
    LastServerId() = text;
    if (sockets.load()) {
        Log::Warning("Trying to connect while already being connected. Aborting");
        return false;
    }
    ISteamNetworkingSockets* library = SteamNetworkingSockets_LibV12();
    sockets.store(library);
    if (!library) {
        Log::Error("Failed to initialize the networking library");
        return false;
    }
    SteamNetworkingIPAddr ip;
    if (!SteamNetworkingIPAddr_ParseString(&ip, text.c_str())) {
        Log::Warning("Failed to parse connection string \"%s\"", text.c_str());
        sockets.store(nullptr);
        return false;
    }
    SteamNetworkingConfigValue_t callback;
    callback.SetPtr(k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged,
                    reinterpret_cast<void*>(&Vantorel::OnConnectionStatusChanged));
    connection.store(library->ConnectByIPAddress(ip, 1, &callback));
    if (connection.load() == k_HSteamNetConnection_Invalid) {
        Log::Warning("Could not create connection for string \"%s\": invalid", text.c_str());
        return false;
    }
    return true;
}

void NetworkGameSystem::HandleConnectionStatus(const SteamNetConnectionStatusChangedCallback_t& change) {
    ESteamNetworkingConnectionState state = change.m_info.m_eState;
    if (state == k_ESteamNetworkingConnectionState_Connected) {
        SendLogin();
        return;
    }
    bool ended = state == k_ESteamNetworkingConnectionState_ClosedByPeer ||
                 state == k_ESteamNetworkingConnectionState_ProblemDetectedLocally;
    // What the server sent before the end (a login answer, a kick line) is read first, so the
    // reason does not depend on whether the close came in the same frame.
    if (ended) PollMessages();
    FullyConnected = false;
    if (state != k_ESteamNetworkingConnectionState_Connecting) StopPackages();
    if (!ended) return;
    if (!kickText.empty()) {
        FatalDisconnect(kickText);
        return;
    }
    FatalDisconnect(fatal.loginAccepted ? "@lost" : "@noconn");
}

// The token is sent and never logged.
void NetworkGameSystem::SendLogin() {
    Wire::ServerBound::AuthServerBound login;
    login.userName = LoginUserName();
    Log::Info("Socket connected, authenticating");
    std::optional<std::string> token = ReadToken(Win::GetCommandLineA());
    if (!token) Log::Warning("No --vantorel-token on the command line, the server will reject the login");
    login.token = token.value_or("");
    EnqueueMessage(0, login);
}

void NetworkGameSystem::HandleLoginResult(uint8_t result, uint32_t serverVersion) {
    // A late answer must not start the session behind the fatal screen.
    if (fatal.fatal) {
        Log::Info("Login answer %d after the session ended; ignored", result);
        return;
    }
    switch (static_cast<AuthResult>(result)) {
        case AuthResult::Accepted:
            Log::Info("Login accepted");
            FullyConnected = true;
            fatal.loginAccepted = true;
            features_->StartModReport(*this);
            GuardPackageService("start", [](Packages::PackageService& service) { service.Start(ServerId()); });
            LoadPendingSave();
            return;
        case AuthResult::VersionMismatch:
            Log::Warning("Login: Version mismatch (client %u, server %u)", Wire::kProtocolVersion, serverVersion);
            FatalDisconnect("@version");
            return;
        case AuthResult::ValidationFailed:
            Log::Warning("Login: Validation failed");
            FatalDisconnect("@auth");
            return;
        case AuthResult::ServerFull:
            Log::Warning("Login: Server is full");
            FatalDisconnect("@full");
            return;
    }
    Log::Error("Unknown auth result: %d", result);
}

// The scripts asked for the load before the login; it stays pending afterwards.
void NetworkGameSystem::LoadPendingSave() {
    if (!loadPending || !loadHandler) return;
    Log::Info("Loading the savegame");
    if (loadSlot >= 0) {
        CallScriptMethodWith(loadHandler.Get(), "LoadSavedGame", nullptr, loadSlot);
        return;
    }
    bool unused = false;
    CallScriptMethodWith(loadHandler.Get(), "LoadLastCheckpoint", nullptr, unused);
}

}  // namespace Vantorel
