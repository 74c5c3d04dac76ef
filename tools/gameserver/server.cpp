/*
 * Runs everything from the loop in Run, which pauses, lets the transport report connections
 * through HandleStatus, then gives each client a turn at ReceiveFrom and PlayTimers. A client
 * entry appears when its connection is accepted and gains loginAt in OnLogin; the script, the
 * remotes, the package answers and the voice relay all wait for that time. Outgoing messages are
 * logged as they are sent, by Send or Deliver. A client the server closes is only marked as
 * closing, and Run removes it after the pass, so the map does not change while it is walked.
 */
#include "tools/gameserver/server.h"

#include <cstdio>
#include <thread>

#include "tools/gameserver/codec.h"
#include "tools/gameserver/remote_cars.h"
#include "tools/gameserver/remotes.h"

namespace GameServer {
namespace {

// The pause also bounds how finely timers run: whatever falls due during it waits for the next
// pass, at least 2 ms after the last.
constexpr auto kLoopPause = std::chrono::milliseconds(2);
constexpr int kCloseReason = k_ESteamNetConnectionEnd_App_Generic;

double SecondsSince(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point now) {
    return std::chrono::duration<double>(now - start).count();
}

}  // namespace

// The status callback is a plain function pointer, so it finds its server here. A second server
// built in the same process would take over the callbacks of the first.
Server* Server::current_ = nullptr;

// The server services its sockets itself, so that freezing really stops all traffic.
Server::Server(const Settings& settings, std::vector<ScriptItem> script, MessageLog& log)
    : settings_(settings),
      script_(std::move(script)),
      log_(log),
      sockets_(Vantorel::Net::EnetSettings{.serviceThread = false}),
      voiceRelay_(settings.peerAt),
      random_(settings.seed) {
    current_ = this;
}

// This body runs before the members are destroyed, so a status callback raised while sockets_ is
// torn down finds null and is ignored.
Server::~Server() { current_ = nullptr; }

// Opens the listening socket and reads the packages, but accepts nobody yet: connections are taken
// up only when Run calls RunCallbacks.
bool Server::Start() {
    SteamNetworkingIPAddr address;
    address.SetIPv4(0x7f000001, settings_.port);
    SteamNetworkingConfigValue_t option;
    option.SetPtr(k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged, reinterpret_cast<void*>(&OnStatusChanged));
    listen_ = sockets_.CreateListenSocketIP(address, 1, &option);
    // The bound address is read back into the same variable, because with port 0 the real port is
    // known only now.
    if (listen_ == k_HSteamListenSocket_Invalid || !sockets_.GetListenSocketAddress(listen_, &address)) {
        std::fprintf(stderr, "gameserver: cannot listen on 127.0.0.1:%u\n", settings_.port);
        return false;
    }
    char text[48];
    SteamNetworkingIPAddr_ToString(&address, text, sizeof text, true);
    std::printf("gameserver listening on %s\n", text);
    // Output to a pipe is buffered in full, so without the flush a program waiting for this line
    // to learn the port could wait for ever.
    std::fflush(stdout);
    if (!settings_.packagesDir.empty()) LoadPackages();
    return true;
}

void Server::OnStatusChanged(SteamNetConnectionStatusChangedCallback_t* info) {
    if (current_ != nullptr) current_->HandleStatus(*info);
}

// Called from RunCallbacks, which Run never calls while walking clients_, so adding and erasing
// entries here is allowed.
void Server::HandleStatus(const SteamNetConnectionStatusChangedCallback_t& info) {
    HSteamNetConnection connection = info.m_hConn;
    switch (info.m_info.m_eState) {
        case k_ESteamNetworkingConnectionState_Connecting:
            if (sockets_.AcceptConnection(connection) != k_EResultOK) return;
            clients_[connection].connection = connection;
            log_.Write({{"event", "connected"}, {"conn", connection}});
            std::printf("client #%u connected\n", connection);
            break;
        case k_ESteamNetworkingConnectionState_ClosedByPeer:
        case k_ESteamNetworkingConnectionState_ProblemDetectedLocally:
            log_.Write({{"event", "disconnected"}, {"conn", connection}, {"state", info.m_info.m_eState},
                        {"reason", info.m_info.m_eEndReason}});
            std::printf("client #%u disconnected (%s)\n", connection, info.m_info.m_szEndDebug);
            // The transport keeps an ended connection's handle until it is closed on this side
            // too, even though the peer has already gone.
            sockets_.CloseConnection(connection, 0, nullptr, false);
            voiceRelay_.Leave(connection);
            clients_.erase(connection);
            break;
        default: return;
    }
    std::fflush(stdout);
}

void Server::Send(const Client& client, const std::vector<uint8_t>& message, bool reliable) {
    sockets_.SendMessageToConnection(client.connection, message.data(), static_cast<uint32_t>(message.size()),
                                     reliable ? k_nSteamNetworkingSend_Reliable : k_nSteamNetworkingSend_Unreliable,
                                     nullptr);
    LogSent(client.connection, message, false);
}

// Describes a message for the log. A batch lost on purpose is logged as sent with dropped set, so
// the log shows what the client missed.
void Server::LogSent(HSteamNetConnection connection, const std::vector<uint8_t>& message, bool dropped) {
    if (!log_.IsOpen()) return;  // a flood of thousands would cost its decoding for nothing
    nlohmann::json line = DescribeClientBound(message);
    line["event"] = "sent";
    line["conn"] = connection;
    if (dropped) line["dropped"] = true;
    log_.Write(std::move(line));
}

void Server::Close(Client& client, const char* why) {
    // Lingering lets the messages already sent (a kick line) arrive before the close.
    sockets_.CloseConnection(client.connection, kCloseReason, why, true);
    log_.Write({{"event", "closed"}, {"conn", client.connection}, {"why", why}});
    std::printf("client #%u closed (%s)\n", client.connection, why);
    std::fflush(stdout);
    // The entry must stay for now, as callers still hold a reference to it and Run is walking the
    // map. Until Run erases it, this flag keeps the client from further answers and timers.
    client.closing = true;
    voiceRelay_.Leave(client.connection);
}

// The relay names the receivers by connection handle, so one client's voice or login may send
// messages to others.
void Server::Deliver(const std::vector<VoiceRelay::Delivery>& deliveries) {
    for (const VoiceRelay::Delivery& d : deliveries) {
        sockets_.SendMessageToConnection(d.to, d.message.data(), static_cast<uint32_t>(d.message.size()),
                                         d.reliable ? k_nSteamNetworkingSend_Reliable : k_nSteamNetworkingSend_Unreliable,
                                         nullptr);
        LogSent(d.to, d.message, false);
    }
}

void Server::RelayVoice(const Client& client, std::span<const uint8_t> message) {
    // A message starts with four bytes, of which the second and third hold the kind, low byte
    // first: 0x34 0x12 reads as 0x1234. The size test comes first so that these reads stay inside
    // the message. What follows the four bytes goes to the relay.
    bool voiceFrame = message.size() >= 4 && (message[1] | message[2] << 8) == kVoiceFrame;
    if (!settings_.voiceRelay || !voiceFrame || !client.loginAt || client.closing) return;
    Deliver(voiceRelay_.Relay(client.connection, message.subspan(4)));
}

// Milliseconds since this object was built. The cast to 32 bits wraps to 0 after about 49.7 days.
uint32_t Server::ServerTimeMs() const {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
}

// Sends what a new player gets, in order: the login's answer, then the kick line or the character,
// the remote players, the cars and the voice peers. The silent setting leaves out only the answer;
// the rest still follows.
void Server::OnLogin(Client& client) {
    client.loginAt = Clock::now();
    // Makes the first remote batch due at once instead of one interval after the login.
    client.nextBatch = *client.loginAt;
    if (!settings_.silent) Send(client, EncodeAuthResult(static_cast<uint8_t>(settings_.authResult), settings_.serverVersion), true);
    if (settings_.kick) {
        Send(client, EncodeText(kCharacterText, "KICK|" + *settings_.kick), true);
        Close(client, "kicked");
        return;
    }
    if (settings_.character) Send(client, EncodeText(kCharacterText, "SELECTED|" + *settings_.character), true);
    for (const std::vector<uint8_t>& spawn : RemoteSpawns(settings_.remotes)) Send(client, spawn, true);
    for (const std::vector<uint8_t>& spawn : RemoteCarSpawns(settings_.remoteCars)) Send(client, spawn, true);
    if (settings_.voiceRelay) Deliver(voiceRelay_.Join(client.connection));
}

// Takes at most 32 messages a pass; with 40 waiting, the other 8 are read on the next one, so one
// busy client cannot hold up the rest.
void Server::ReceiveFrom(Client& client) {
    SteamNetworkingMessage_t* messages[32];
    int count = sockets_.ReceiveMessagesOnConnection(client.connection, messages, 32);
    for (int i = 0; i < count; ++i) {
        std::span<const uint8_t> bytes(static_cast<const uint8_t*>(messages[i]->m_pData),
                                       static_cast<size_t>(messages[i]->m_cbSize));
        nlohmann::json line = DecodeServerBound(bytes);
        line["conn"] = client.connection;
        // Read before the line is moved into the log, which leaves it unusable. A login that
        // failed to decode is logged but not answered.
        bool login = line.value("kind", -1) == 0 && !line.contains("faulty");
        if (client.loginAt && !client.closing) NoteAnswers(client, line, Clock::now());
        log_.Write(std::move(line));
        RelayVoice(client, bytes);
        if (client.loginAt && !client.closing) AnswerPackageMessage(client, bytes);
        // The span points into the message's own memory, so the release has to follow its last
        // use.
        messages[i]->Release();
        // Only the first login counts: once one is waiting or answered, later ones are just
        // logged.
        if (login && !client.loginAt && !client.answerLoginAt && !client.closing) {
            client.answerLoginAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings_.loginDelay));
            // With no delay the login is answered right here, so messages behind it in the same
            // batch already count as a logged-in client's.
            AnswerDueLogin(client, Clock::now());
        }
    }
}

// A login is answered once its delay has passed; its time is the answer's.
void Server::AnswerDueLogin(Client& client, Clock::time_point now) {
    if (!client.answerLoginAt || client.loginAt || client.closing || now < *client.answerLoginAt) return;
    OnLogin(client);
}

void Server::NoteAnswers(Client& client, const nlohmann::json& received, Clock::time_point now) {
    if (received.value("name", "") != "CharacterText" || !received.contains("fields")) return;
    std::string text = received["fields"].value("text", "");
    for (size_t i = 0; i < script_.size(); ++i) {
        if (script_[i].after != text) continue;
        auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(script_[i].at));
        // Keeps the first due time: the same text sent again neither postpones an answer nor plays
        // it twice.
        client.answersDue.try_emplace(i, now + delay);
    }
}

void Server::PlayTimers(Client& client, Clock::time_point now) {
    AnswerDueLogin(client, now);
    if (!client.loginAt || client.closing) return;
    // Slightly negative when the login was answered in this very pass, since now was read before
    // it. A script item at 0 then plays on the next pass.
    double sinceLogin = SecondsSince(*client.loginAt, now);
    // Tested before the close, so freezing wins when both are due. One client reaching this time
    // freezes the server for all of them.
    if (settings_.freezeAfter && sinceLogin >= *settings_.freezeAfter) {
        log_.Write({{"event", "frozen"}, {"conn", client.connection}});
        std::printf("gameserver frozen\n");
        std::fflush(stdout);
        frozen_ = true;
        return;
    }
    if (settings_.closeAfter && sinceLogin >= *settings_.closeAfter) {
        Close(client, "closed on time");
        return;
    }
    // Sends every repeat, but records the message's effect on the remotes once, for the batches
    // built later.
    auto play = [&](const ScriptItem& item) {
        for (uint32_t i = 0; i < item.repeat; ++i) Send(client, item.message, item.reliable);
        if (std::optional<uint64_t> gone = DestroyedId(item.message)) client.destroyed.insert(*gone);
        NotePose(client, item.message);
    };
    // Stops at the first item not yet due, so the script must be sorted by time: with items at 2
    // and then 1, both would play at 2.
    while (client.nextScriptItem < script_.size() && script_[client.nextScriptItem].at <= sinceLogin) {
        const ScriptItem& item = script_[client.nextScriptItem++];
        if (!item.after) play(item);
    }
    for (auto& [index, due] : client.answersDue) {
        if (due > now) continue;
        // The entry stays in the map with an unreachable time, which also stops NoteAnswers from
        // adding the item again.
        due = Clock::time_point::max();  // each answer once
        play(script_[index]);
    }
    PlayRemotes(client, now);
}

// A pose the script sent keeps its remote player standing from now until its end.
void Server::NotePose(Client& client, const std::vector<uint8_t>& message) {
    std::optional<std::string> text = CharacterTextOf(message);
    std::optional<PoseChange> pose = text ? PoseChangeOf(*text) : std::nullopt;
    if (!pose) return;
    if (!pose->posing) {
        client.standing.erase(pose->netId);
        return;
    }
    // A pose already running keeps its first start time, since emplace leaves an existing entry
    // alone; only an end in between lets a new one begin.
    client.standing.emplace(pose->netId, ServerTimeMs());
}

// The remote players' and cars' batches, 20 a second: each may be lost, or held back by the jitter.
void Server::PlayRemotes(Client& client, Clock::time_point now) {
    // Held batches are sent first, even on passes that build no new ones. They may arrive out of
    // order: one held 80 ms leaves after the next batch, built 50 ms later and held 10 ms.
    std::erase_if(client.delayed, [&](const Delayed& batch) {
        if (batch.at > now) return false;
        Send(client, batch.message, false);
        return true;
    });
    if ((settings_.remotes == 0 && settings_.remoteCars == 0) || now < client.nextBatch) return;
    // Counted from now rather than from the missed time, so a slow pass delays the batches instead
    // of sending several at once.
    client.nextBatch = now + std::chrono::milliseconds(kBatchIntervalMs);
    std::uniform_real_distribution<double> percent(0, 100);
    std::uniform_int_distribution<uint32_t> jitter(0, settings_.remoteJitterMs);
    uint32_t serverTime = ServerTimeMs();
    std::vector<BatchEntry> cars = RemoteCarEntries(settings_.remoteCars, serverTime, client.destroyed);
    for (std::vector<uint8_t>& batch : RemoteBatches(settings_.remotes, serverTime, client.destroyed, std::move(cars), client.standing)) {
        // The draw lies from 0 up to but not including 100, so a loss of 0 drops nothing and 100
        // drops everything. All clients share one generator, so an added or skipped draw changes
        // every later one.
        if (percent(random_) < settings_.remoteLoss) {
            LogSent(client.connection, batch, true);
            continue;
        }
        uint32_t delayMs = settings_.remoteJitterMs > 0 ? jitter(random_) : 0;
        if (delayMs == 0) {
            Send(client, batch, false);
            continue;
        }
        client.delayed.push_back({now + std::chrono::milliseconds(delayMs), std::move(batch)});
    }
}

void Server::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        std::this_thread::sleep_for(kLoopPause);
        // The loop keeps turning while frozen, so that stop can still end it.
        if (frozen_) continue;  // no servicing at all: the clients' acknowledgements stop
        // Reading and resetting in one step keeps a request that arrives during the reload for the
        // next pass.
        if (packageReload_ && packageReload_->exchange(false)) ReloadPackages();
        sockets_.RunCallbacks();
        Clock::time_point now = Clock::now();
        for (auto& [connection, client] : clients_) {
            ReceiveFrom(client);
            PlayTimers(client, now);
            if (frozen_) break;
        }
        // A connection this server closed reports nothing more; forget it here.
        std::erase_if(clients_, [](const auto& entry) { return entry.second.closing; });
    }
    for (auto& [connection, client] : clients_) {
        if (!client.closing) sockets_.CloseConnection(connection, kCloseReason, "server stopped", false);
    }
    // No service thread runs, so the sockets need this last turn after the closes.
    sockets_.RunCallbacks();
}

}  // namespace GameServer
