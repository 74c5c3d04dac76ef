#pragma once
// The game server's loop: accepts clients, answers their login as the settings say, plays the
// script and the remote players for each logged-in client, closes or freezes on cue, and logs
// every received message. One server a process (the transport's status callback has no
// context of its own).
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/enet_sockets.h"
#include "tools/gameserver/message_log.h"
#include "tools/gameserver/package_serving.h"
#include "tools/gameserver/script.h"
#include "tools/gameserver/settings.h"
#include "tools/gameserver/voice_relay.h"

namespace GameServer {

class Server {
public:
    Server(const Settings& settings, std::vector<ScriptItem> script, MessageLog& log);
    ~Server();

    // Listens on 127.0.0.1 at the settings' port; prints "gameserver listening on ADDRESS".
    bool Start();
    // Serves until `stop` turns true.
    void Run(const std::atomic<bool>& stop);
    // While it runs, the package folder is read again whenever `request` turns true (it is reset).
    void ReloadPackagesOn(std::atomic<bool>& request) { packageReload_ = &request; }

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        HSteamNetConnection connection = k_HSteamNetConnection_Invalid;
        std::optional<Clock::time_point> loginAt;
        size_t nextScriptItem = 0;
        Clock::time_point nextBatch{};
        bool closing = false;
    };

    static void OnStatusChanged(SteamNetConnectionStatusChangedCallback_t* info);
    void HandleStatus(const SteamNetConnectionStatusChangedCallback_t& info);
    void ReceiveFrom(Client& client);
    void OnLogin(Client& client);
    void PlayTimers(Client& client, Clock::time_point now);
    void Send(const Client& client, const std::vector<uint8_t>& message, bool reliable);
    void Close(Client& client, const char* why);
    void Deliver(const std::vector<VoiceRelay::Delivery>& deliveries);
    void RelayVoice(const Client& client, std::span<const uint8_t> message);
    uint32_t ServerTimeMs() const;
    // The package folder's packages (server_packages.cpp).
    void LoadPackages();
    void ReloadPackages();
    void AnswerPackageMessage(const Client& client, std::span<const uint8_t> message);

    static Server* current_;
    const Settings settings_;
    const std::vector<ScriptItem> script_;
    MessageLog& log_;
    Vantorel::Net::EnetSockets sockets_;
    HSteamListenSocket listen_ = k_HSteamListenSocket_Invalid;
    std::map<HSteamNetConnection, Client> clients_;
    Clock::time_point start_ = Clock::now();
    bool frozen_ = false;
    VoiceRelay voiceRelay_;
    PackageShelf packages_;
    std::atomic<bool>* packageReload_ = nullptr;
};

}  // namespace GameServer
