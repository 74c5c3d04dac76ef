#pragma once
// The game server's loop: accepts clients, answers their login as the settings say, plays the
// script and the remote players for each logged-in client (losing and delaying the remotes'
// batches as the settings say), closes or freezes on cue, and logs every message received and
// sent. One server a process (the transport's status callback has no context of its own).
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
    // A remote batch held back by the jitter until its time.
    struct Delayed {
        Clock::time_point at;
        std::vector<uint8_t> message;
    };
    struct Client {
        HSteamNetConnection connection = k_HSteamNetConnection_Invalid;
        std::optional<Clock::time_point> loginAt;
        std::optional<Clock::time_point> answerLoginAt;  // a login that arrived, answered then
        size_t nextScriptItem = 0;
        Clock::time_point nextBatch{};
        bool closing = false;
        std::set<uint64_t> destroyed;  // remotes a script item destroyed: they move no more
        std::map<uint64_t, uint32_t> standing;  // posing remotes: the server time their pose began
        std::vector<Delayed> delayed;
        std::map<size_t, Clock::time_point> answersDue;  // script answers (by item) whose text came
    };

    static void OnStatusChanged(SteamNetConnectionStatusChangedCallback_t* info);
    void HandleStatus(const SteamNetConnectionStatusChangedCallback_t& info);
    void ReceiveFrom(Client& client);
    void OnLogin(Client& client);
    void AnswerDueLogin(Client& client, Clock::time_point now);
    void PlayTimers(Client& client, Clock::time_point now);
    // The script's answers to a character text the client sent.
    void NoteAnswers(Client& client, const nlohmann::json& received, Clock::time_point now);
    void PlayRemotes(Client& client, Clock::time_point now);
    void NotePose(Client& client, const std::vector<uint8_t>& message);
    void Send(const Client& client, const std::vector<uint8_t>& message, bool reliable);
    void LogSent(HSteamNetConnection connection, const std::vector<uint8_t>& message, bool dropped);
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
    std::mt19937_64 random_;
};

}  // namespace GameServer
