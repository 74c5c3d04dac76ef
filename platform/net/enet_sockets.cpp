/*
 * Carries the connection interface over ENet, with one mutex guarding the connections, listen
 * sockets, closing peers and queued callbacks. ServiceAll drives the network, from the service
 * thread or else from RunCallbacks: it drains each host's events into the Handle methods, sends
 * round-trip probes and finishes closes. State changes pass through SetState, which only queues a
 * callback; RunCallbacks delivers it later on its caller's thread. An outgoing connection owns a
 * host of its own, while an accepted one shares its listen socket's host, and much of the clean-up
 * turns on that difference.
 */
#include "platform/net/enet_sockets.h"

#include "platform/net/debug_output.h"
#include "platform/net/status_callback_option.h"

#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vantorel::Net {
namespace {

using Clock = std::chrono::steady_clock;

// Both ends must use the same channel numbers, since HandleReceive tells probes, reliable and
// unreliable messages apart by channel alone.
constexpr size_t kChannelCount = 3;
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kUnreliableChannel = 1;
constexpr uint8_t kProbeChannel = 2;
constexpr size_t kListenPeers = 64;
constexpr uint8_t kProbePing = 'P';
constexpr uint8_t kProbePong = 'Q';
constexpr size_t kProbeSize = 9;  // kind byte and the sender's clock in microseconds
// A lingering close gets more time because queued reliable messages must still be delivered before
// the disconnect goes out.
constexpr auto kLingerTime = std::chrono::seconds(3);
constexpr auto kCloseTime = std::chrono::seconds(1);
constexpr int kIdleWaitMs = 5;

// A received message that owns its ENet packet; the packet's bytes are handed out unchanged.
struct EnetMessage : SteamNetworkingMessage_t {
    // Owned by the message; m_pData points into it, so the bytes live exactly as long as the
    // message does.
    ENetPacket* packet = nullptr;
};

// Reached through m_pfnRelease. The downcast holds because HandleReceive sets this function only
// on an EnetMessage. It touches no connection, so a message may be released after its connection
// has gone.
void ReleaseEnetMessage(SteamNetworkingMessage_t* message) {
    auto* own = static_cast<EnetMessage*>(message);
    enet_packet_destroy(own->packet);
    delete own;
}

ENetAddress ToEnetAddress(const SteamNetworkingIPAddr& address) {
    ENetAddress result{};
    // ENet keeps the host in network byte order but the port in the machine's own order, so only
    // the host is converted.
    result.host = ENET_HOST_TO_NET_32(address.GetIPv4());
    result.port = address.m_port;
    return result;
}

SteamNetworkingIPAddr FromEnetAddress(const ENetAddress& address) {
    SteamNetworkingIPAddr result;
    result.SetIPv4(ENET_NET_TO_HOST_32(address.host), address.port);
    return result;
}

// The peer carries the handle and not a pointer, so an event for a connection erased meanwhile
// finds nothing in Find instead of freed memory. The invalid handle marks a peer that no
// connection owns any more.
HSteamNetConnection HandleOf(const ENetPeer* peer) {
    return static_cast<HSteamNetConnection>(reinterpret_cast<uintptr_t>(peer->data));
}

void SetHandle(ENetPeer* peer, HSteamNetConnection handle) {
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
}

uint64_t NowMicros() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
}

// The stamp travels in the sender's own byte order, which works because the other end returns it
// unread. The caller must flush the host if the probe is to leave at once.
void SendProbe(ENetPeer* peer, uint8_t kind, uint64_t stamp) {
    uint8_t bytes[kProbeSize];
    bytes[0] = kind;
    std::memcpy(bytes + 1, &stamp, sizeof stamp);
    ENetPacket* packet = enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_UNSEQUENCED);
    // ENet takes over the packet only when the send succeeds; otherwise it still belongs to the
    // caller.
    if (enet_peer_send(peer, kProbeChannel, packet) < 0) enet_packet_destroy(packet);
}

bool IsReliable(int sendFlags) { return (sendFlags & k_nSteamNetworkingSend_Reliable) != 0; }

// 1, 10, 100, ...: a flood is told of without a line per message.
bool IsPowerOfTen(uint64_t count) {
    while (count % 10 == 0 && count > 1) count /= 10;
    // 1000 shrinks to 1 and passes; 20 stops at 2 and fails; 0 skips the loop and fails.
    return count == 1;
}

constexpr const char* kFullInboxEnd = "receive buffer full: a reliable message could not be kept";

}  // namespace

EnetSettings EnetSettingsFromEnvironment() {
    EnetSettings settings;
    if (const char* text = std::getenv("VANTOREL_NET_TIMEOUT_MS")) {
        // Text without a leading number reads as 0 and, like a negative value, leaves the default
        // in place; 250 sets 250 ms.
        long value = std::strtol(text, nullptr, 10);
        if (value > 0) settings.timeout = std::chrono::milliseconds(value);
    }
    return settings;
}

// What the application asked for; a limit below 1 keeps the default.
EnetSockets::ReceiveLimits EnetSockets::ReceiveLimitsOption(int optionCount,
                                                             const SteamNetworkingConfigValue_t* options) {
    ReceiveLimits limits;
    int32_t bytes = Int32Option(optionCount, options, k_ESteamNetworkingConfig_RecvBufferSize, 0);
    int32_t messages = Int32Option(optionCount, options, k_ESteamNetworkingConfig_RecvBufferMessages, 0);
    if (bytes > 0) limits.bytes = static_cast<size_t>(bytes);
    if (messages > 0) limits.messages = static_cast<size_t>(messages);
    return limits;
}

EnetSockets::EnetSockets(EnetSettings settings) : settings_(settings) {
    enet_initialize();  // nothing to undo on this system; repeated calls are harmless
    if (settings_.serviceThread) serviceThread_ = std::thread([this] { ServiceLoop(); });
}

EnetSockets::~EnetSockets() {
    stopping_ = true;
    // Joined before the mutex is taken: ServiceLoop locks it in each round, so joining while
    // holding it would deadlock.
    if (serviceThread_.joinable()) serviceThread_.join();
    std::lock_guard lock(mutex_);
    // Say goodbye to live peers, so that the other end sees a close and not a time-out.
    for (auto& [handle, connection] : connections_) {
        if (connection->peer != nullptr) enet_peer_disconnect_now(connection->peer, k_ESteamNetConnectionEnd_App_Generic);
        ReleaseInbox(*connection);
        if (connection->ownHost != nullptr) enet_host_destroy(connection->ownHost);
    }
    for (Closing& closing : closing_) {
        if (closing.ownHost != nullptr) enet_host_destroy(closing.ownHost);
    }
    // These hosts go last because the peers of accepted connections, used above, live inside them.
    for (auto& [handle, socket] : listenSockets_) enet_host_destroy(socket.host);
}

// The caller must hold mutex_. The pointer is good until the connection is erased.
EnetSockets::Connection* EnetSockets::Find(HSteamNetConnection handle) {
    auto found = connections_.find(handle);
    return found == connections_.end() ? nullptr : found->second.get();
}

// Pass a null ownHost for an accepted connection, whose peer belongs to the listen socket's host.
// The returned reference survives later insertions because the map stores pointers to separately
// allocated connections.
EnetSockets::Connection& EnetSockets::AddConnection(ENetPeer* peer, ENetHost* ownHost,
                                                    FnSteamNetConnectionStatusChanged callback) {
    auto connection = std::make_unique<Connection>();
    // Listen sockets draw from the same counter, so no number is given to both kinds.
    connection->handle = nextHandle_++;
    connection->peer = peer;
    connection->ownHost = ownHost;
    connection->remote = FromEnetAddress(peer->address);
    connection->callback = callback;
    SetHandle(peer, connection->handle);
    Connection& added = *connection;
    connections_.emplace(added.handle, std::move(connection));
    return added;
}

// Changes the state at once but only queues the callback, with a copy of the details as they are
// now. The application may therefore see a newer state than the one the next callback reports.
// Without a callback the state still changes.
void EnetSockets::SetState(Connection& connection, ESteamNetworkingConnectionState state, int endReason,
                           const char* debug) {
    ESteamNetworkingConnectionState old = connection.state;
    connection.state = state;
    connection.endReason = endReason;
    if (connection.callback == nullptr) return;
    PendingCallback pending{connection.callback, {}};
    pending.info.m_hConn = connection.handle;
    pending.info.m_eOldState = old;
    pending.info.m_info.m_hListenSocket = connection.listenSocket;
    pending.info.m_info.m_addrRemote = connection.remote;
    pending.info.m_info.m_eState = state;
    pending.info.m_info.m_eEndReason = endReason;
    std::snprintf(pending.info.m_info.m_szEndDebug, sizeof pending.info.m_info.m_szEndDebug, "%s", debug);
    std::snprintf(pending.info.m_info.m_szConnectionDescription,
                  sizeof pending.info.m_info.m_szConnectionDescription, "%s", DescriptionOf(connection).c_str());
    callbacks_.push_back(pending);
}

// "#<handle> <address>:<port>".
std::string EnetSockets::DescriptionOf(const Connection& connection) {
    char address[48];
    SteamNetworkingIPAddr_ToString(&connection.remote, address, sizeof address, true);
    return "#" + std::to_string(connection.handle) + " " + address;
}

// Returns while the connection is still Connecting; HandleConnect completes it, or
// HandleDisconnect ends it. The host has room for one peer and is bound to no fixed address, so it
// can be destroyed together with this connection.
HSteamNetConnection EnetSockets::ConnectByIPAddress(const SteamNetworkingIPAddr& address, int optionCount,
                                                    const SteamNetworkingConfigValue_t* options) {
    if (!address.IsIPv4() || address.m_port == 0) return k_HSteamNetConnection_Invalid;
    std::lock_guard lock(mutex_);
    ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (host == nullptr) return k_HSteamNetConnection_Invalid;
    ENetAddress target = ToEnetAddress(address);
    ENetPeer* peer = enet_host_connect(host, &target, kChannelCount, 0);
    if (peer == nullptr) {
        enet_host_destroy(host);
        return k_HSteamNetConnection_Invalid;
    }
    auto timeout = static_cast<enet_uint32>(settings_.timeout.count());
    // The 0 keeps ENet's default retry limit. With minimum and maximum equal, that limit no longer
    // decides: the peer is given up once a reliable packet has gone unanswered for the set time.
    enet_peer_timeout(peer, 0, timeout, timeout);
    Connection& connection = AddConnection(peer, host, StatusCallbackOption(optionCount, options));
    connection.limits = ReceiveLimitsOption(optionCount, options);
    SetState(connection, k_ESteamNetworkingConnectionState_Connecting, 0, "");
    // Sends the connect request now instead of at the next service round.
    enet_host_flush(host);
    return connection.handle;
}

// Expects a live peer and the mutex held. ENet copies the data, so the caller's buffer is free
// again on return. Unreliable messages go unsequenced and may overtake each other.
EResult EnetSockets::SendNow(Connection& connection, const void* data, size_t size, int sendFlags) {
    bool reliable = IsReliable(sendFlags);
    ENetPacket* packet =
        enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (packet == nullptr) return k_EResultFail;
    if (enet_peer_send(connection.peer, reliable ? kReliableChannel : kUnreliableChannel, packet) < 0) {
        enet_packet_destroy(packet);
        return k_EResultFail;
    }
    enet_host_flush(connection.peer->host);
    return k_EResultOK;
}

EResult EnetSockets::SendMessageToConnection(HSteamNetConnection handle, const void* data, uint32_t size,
                                             int sendFlags, int64_t* outMessageNumber) {
    // Messages are not numbered here, so the caller gets 0 whatever the outcome.
    if (outMessageNumber != nullptr) *outMessageNumber = 0;
    if (size > static_cast<uint32_t>(k_cbMaxSteamNetworkingSocketsMessageSizeSend)) return k_EResultInvalidParam;
    if (data == nullptr && size > 0) return k_EResultInvalidParam;
    std::lock_guard lock(mutex_);
    Connection* connection = Find(handle);
    if (connection == nullptr) return k_EResultNoConnection;
    if (connection->state == k_ESteamNetworkingConnectionState_Connected) {
        return SendNow(*connection, data, size, sendFlags);
    }
    if (connection->state != k_ESteamNetworkingConnectionState_Connecting) return k_EResultNoConnection;
    // An accepted connection waits for the application's accept; only an outgoing one queues.
    if (connection->ownHost == nullptr) return k_EResultInvalidState;
    // All waiting messages together may hold no more than one message of the largest size. With 10
    // bytes left, a 10-byte message is queued and an 11-byte one refused. HandleConnect sends the
    // queue and sets the count back to 0.
    if (connection->waitingBytes + size > static_cast<size_t>(k_cbMaxSteamNetworkingSocketsMessageSizeSend)) {
        return k_EResultLimitExceeded;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    connection->waitingSends.push_back({std::vector<uint8_t>(bytes, bytes + size), sendFlags});
    connection->waitingBytes += size;
    return k_EResultOK;
}

int EnetSockets::ReceiveMessagesOnConnection(HSteamNetConnection handle, SteamNetworkingMessage_t** outMessages,
                                             int maxMessages) {
    std::lock_guard lock(mutex_);
    Connection* connection = Find(handle);
    if (connection == nullptr || outMessages == nullptr) return -1;
    int count = TakeMessages(connection->inbox, outMessages, maxMessages);
    // Keeps inboxBytes equal to the sum of the waiting messages, which HandleReceive compares with
    // the limit. The messages now belong to the caller, who must release them.
    for (int i = 0; i < count; ++i) connection->inboxBytes -= static_cast<size_t>(outMessages[i]->m_cbSize);
    return count;
}

void EnetSockets::RunCallbacks() {
    std::vector<PendingCallback> due;
    {
        std::lock_guard lock(mutex_);
        // Without a service thread this is the only place where the network is served, so the
        // application has to call it regularly for anything to arrive or leave.
        if (!settings_.serviceThread) ServiceAll();
        // Swapping empties the queue under the lock. Changes made by the callbacks themselves are
        // queued afresh and wait for the next call.
        due.swap(callbacks_);
    }
    // Outside the lock: a callback may call back into the library.
    for (PendingCallback& pending : due) pending.callback(&pending.info);
}

EResult EnetSockets::GetConnectionRealTimeStatus(HSteamNetConnection handle, SteamNetConnectionRealTimeStatus_t* status,
                                                 int laneCount, SteamNetConnectionRealTimeLaneStatus_t*) {
    if (status == nullptr || laneCount != 0) return k_EResultInvalidParam;
    std::lock_guard lock(mutex_);
    Connection* connection = Find(handle);
    if (connection == nullptr) return k_EResultNoConnection;
    *status = SteamNetConnectionRealTimeStatus_t{};
    status->m_eState = connection->state;
    status->m_nPing = connection->pingMs;
    status->m_cbPendingReliable = static_cast<int>(connection->waitingBytes);
    return k_EResultOK;
}

// Forgets the connection at once, so its handle is invalid on return and no callback follows. The
// goodbye goes on in closing_, which keeps the peer and its host until ENet confirms or the
// deadline passes.
bool EnetSockets::CloseConnection(HSteamNetConnection handle, int reason, const char*, bool linger) {
    std::lock_guard lock(mutex_);
    Connection* connection = Find(handle);
    if (connection == nullptr) return false;
    ReleaseInbox(*connection);
    if (connection->peer != nullptr) {
        // The peer needs a reason other than 0 to tell this close from a time-out.
        auto data = static_cast<enet_uint32>(reason > 0 ? reason : k_ESteamNetConnectionEnd_App_Generic);
        // From here on HandleDisconnect looks for this peer in closing_ instead of among the
        // connections.
        SetHandle(connection->peer, k_HSteamNetConnection_Invalid);
        if (linger) {
            // Sends what is already queued before disconnecting; the other branch drops it.
            enet_peer_disconnect_later(connection->peer, data);
        } else {
            enet_peer_disconnect(connection->peer, data);
        }
        enet_host_flush(connection->peer->host);
        closing_.push_back({connection->ownHost, connection->peer, Clock::now() + (linger ? kLingerTime : kCloseTime)});
    } else if (connection->ownHost != nullptr) {
        // HandleDisconnect cleared the peer but left the host, since ENet was still serving it at
        // that moment. Nothing remains to be said to the other end, so the host can go now.
        enet_host_destroy(connection->ownHost);
    }
    connections_.erase(handle);
    return true;
}

// Unlike a connect, port 0 is allowed: the system picks a free port, which GetListenSocketAddress
// reports.
HSteamListenSocket EnetSockets::CreateListenSocketIP(const SteamNetworkingIPAddr& address, int optionCount,
                                                     const SteamNetworkingConfigValue_t* options) {
    if (!address.IsIPv4()) return k_HSteamListenSocket_Invalid;
    std::lock_guard lock(mutex_);
    ENetAddress bind = ToEnetAddress(address);
    ENetHost* host = enet_host_create(&bind, kListenPeers, kChannelCount, 0, 0);
    if (host == nullptr) return k_HSteamListenSocket_Invalid;
    HSteamListenSocket handle = nextHandle_++;
    listenSockets_[handle] =
        ListenSocket{host, StatusCallbackOption(optionCount, options), ReceiveLimitsOption(optionCount, options)};
    return handle;
}

bool EnetSockets::GetListenSocketAddress(HSteamListenSocket handle, SteamNetworkingIPAddr* address) {
    std::lock_guard lock(mutex_);
    auto found = listenSockets_.find(handle);
    if (found == listenSockets_.end() || address == nullptr) return false;
    ENetAddress bound{};
    // Asks the socket itself, because the requested address does not tell which port was picked.
    if (enet_socket_get_address(found->second.host->socket, &bound) < 0) return false;
    *address = FromEnetAddress(bound);
    return true;
}

EResult EnetSockets::AcceptConnection(HSteamNetConnection handle) {
    std::lock_guard lock(mutex_);
    Connection* connection = Find(handle);
    if (connection == nullptr) return k_EResultInvalidParam;
    // Only an incoming connection still waiting can be accepted; an outgoing one has no listen
    // socket. ENet's handshake is already over by then, so the other end may count itself
    // connected and its messages may be in the inbox before this call.
    if (connection->listenSocket == k_HSteamListenSocket_Invalid ||
        connection->state != k_ESteamNetworkingConnectionState_Connecting) {
        return k_EResultInvalidState;
    }
    SetState(*connection, k_ESteamNetworkingConnectionState_Connected, 0, "");
    // Makes the first probe due in the next service round.
    connection->nextPing = Clock::now();
    return k_EResultOK;
}

bool EnetSockets::CloseListenSocket(HSteamListenSocket handle) {
    std::lock_guard lock(mutex_);
    auto found = listenSockets_.find(handle);
    if (found == listenSockets_.end()) return false;
    for (auto it = connections_.begin(); it != connections_.end();) {
        Connection& connection = *it->second;
        if (connection.listenSocket != handle) {
            ++it;
            continue;
        }
        // Sends the notice immediately and waits for no answer, as the host that would receive it
        // is destroyed below.
        if (connection.peer != nullptr) enet_peer_disconnect_now(connection.peer, k_ESteamNetConnectionEnd_App_Generic);
        ReleaseInbox(connection);
        it = connections_.erase(it);
    }
    ENetHost* host = found->second.host;
    // Must happen before the host is destroyed: the peers of these entries live in it, and
    // FinishClosing would otherwise reset one in freed memory.
    std::erase_if(closing_, [host](const Closing& closing) { return closing.peer->host == host; });
    enet_host_destroy(host);
    listenSockets_.erase(found);
    return true;
}

// The caller must hold mutex_. The hosts are listed first because handling events adds to
// connections_ and closing_, which must not change while they are walked.
void EnetSockets::ServiceAll() {
    std::vector<std::pair<ENetHost*, HSteamListenSocket>> hosts;
    for (auto& [handle, socket] : listenSockets_) hosts.emplace_back(socket.host, handle);
    for (auto& [handle, connection] : connections_) {
        if (connection->ownHost != nullptr) hosts.emplace_back(connection->ownHost, k_HSteamListenSocket_Invalid);
    }
    for (Closing& closing : closing_) {
        if (closing.ownHost != nullptr) hosts.emplace_back(closing.ownHost, k_HSteamListenSocket_Invalid);
    }
    for (auto [host, listenSocket] : hosts) ServiceHost(host, listenSocket);
    SendProbes();
    // Comes last because it destroys hosts, and the list above still names them until the loop is
    // over.
    FinishClosing();
}

void EnetSockets::ServiceHost(ENetHost* host, HSteamListenSocket listenSocket) {
    ENetEvent event;
    // A wait of 0 takes only what is ready, so the mutex is not held while waiting for traffic.
    // The call also sends ENet's pending packets and resends.
    while (enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: HandleConnect(listenSocket, event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE: HandleReceive(event.peer, event.channelID, event.packet); break;
            case ENET_EVENT_TYPE_DISCONNECT: HandleDisconnect(event.peer, event.data); break;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void EnetSockets::HandleConnect(HSteamListenSocket listenSocket, ENetPeer* peer) {
    // On a listen socket each connect event is a new peer. It stays Connecting until the
    // application calls AcceptConnection, and takes over the socket's callback and limits.
    if (listenSocket != k_HSteamListenSocket_Invalid) {
        Connection& connection = AddConnection(peer, nullptr, listenSockets_[listenSocket].callback);
        connection.listenSocket = listenSocket;
        connection.limits = listenSockets_[listenSocket].limits;
        SetState(connection, k_ESteamNetworkingConnectionState_Connecting, 0, "");
        return;
    }
    // On an outgoing host the event answers ConnectByIPAddress. A connection closed in the
    // meantime is no longer found, and its peer is left to closing_.
    Connection* connection = Find(HandleOf(peer));
    if (connection == nullptr || connection->state != k_ESteamNetworkingConnectionState_Connecting) return;
    SetState(*connection, k_ESteamNetworkingConnectionState_Connected, 0, "");
    connection->nextPing = Clock::now();
    // Goes out in the order the application sent it, before any later send, since the mutex is
    // held throughout.
    for (Outgoing& waiting : connection->waitingSends) {
        SendNow(*connection, waiting.bytes.data(), waiting.bytes.size(), waiting.sendFlags);
    }
    connection->waitingSends.clear();
    connection->waitingBytes = 0;
}

void EnetSockets::HandleReceive(ENetPeer* peer, uint8_t channel, ENetPacket* packet) {
    Connection* connection = Find(HandleOf(peer));
    if (connection == nullptr || channel == kProbeChannel) {
        // Probes are handled here and never reach the inbox, so they count against neither limit.
        if (connection != nullptr) HandleProbe(*connection, packet->data, packet->dataLength);
        enet_packet_destroy(packet);
        return;
    }
    // Both limits include the new message: with a limit of 1000 bytes and 900 waiting, 100 more
    // fit and 101 do not.
    bool fits = connection->inbox.size() < connection->limits.messages &&
                connection->inboxBytes + packet->dataLength <= connection->limits.bytes;
    if (!fits) {
        enet_packet_destroy(packet);
        if (channel == kReliableChannel) {
            EndForFullInbox(*connection);
        } else {
            CountDrop(*connection);
        }
        return;
    }
    auto* message = new EnetMessage;
    // The packet changes owner without a copy; from here only ReleaseEnetMessage destroys it.
    message->packet = packet;
    message->m_pData = packet->data;
    message->m_cbSize = static_cast<int>(packet->dataLength);
    message->m_conn = connection->handle;
    message->m_pfnRelease = ReleaseEnetMessage;
    connection->inbox.push_back(message);
    connection->inboxBytes += packet->dataLength;
}

// ENet has acknowledged the message already, so the peer would never send it again: the
// connection ends here, and the peer is told, instead of going on with a message missing.
void EnetSockets::EndForFullInbox(Connection& connection) {
    DebugOutput(k_ESteamNetworkingSocketsDebugOutputType_Warning, "[%s] %s (%zu messages, %zu bytes waiting)",
                DescriptionOf(connection).c_str(), kFullInboxEnd, connection.inbox.size(), connection.inboxBytes);
    ENetPeer* peer = connection.peer;
    // Further packets of this peer in the same service round now find no connection and are
    // destroyed.
    SetHandle(peer, k_HSteamNetConnection_Invalid);
    enet_peer_disconnect(peer, k_ESteamNetConnectionEnd_Misc_Generic);
    enet_host_flush(peer->host);
    closing_.push_back({connection.ownHost, peer, Clock::now() + kCloseTime});
    // closing_ owns the host now. Clearing both pointers keeps CloseConnection and the destructor
    // from destroying it a second time. The inbox stays, so the application can still read what
    // had arrived.
    connection.ownHost = nullptr;
    connection.peer = nullptr;
    connection.waitingSends.clear();
    connection.waitingBytes = 0;
    SetState(connection, k_ESteamNetworkingConnectionState_ProblemDetectedLocally,
             k_ESteamNetConnectionEnd_Misc_Generic, kFullInboxEnd);
}

void EnetSockets::CountDrop(Connection& connection) {
    ++connection.dropped;
    // Speaks at the 1st, 10th, 100th drop and so on; ReleaseInbox gives the final total.
    if (!IsPowerOfTen(connection.dropped)) return;
    DebugOutput(k_ESteamNetworkingSocketsDebugOutputType_Warning,
                "[%s] receive buffer full (%zu messages, %zu bytes): %llu unreliable messages dropped so far",
                DescriptionOf(connection).c_str(), connection.inbox.size(), connection.inboxBytes,
                static_cast<unsigned long long>(connection.dropped));
}

// The connection's end: its waiting messages go, and its drops are told in full.
void EnetSockets::ReleaseInbox(Connection& connection) {
    ReleaseMessages(connection.inbox);
    connection.inboxBytes = 0;
    // At a power of ten CountDrop has already told the full number: 100 drops add no line here,
    // 137 do.
    if (connection.dropped == 0 || IsPowerOfTen(connection.dropped)) return;
    DebugOutput(k_ESteamNetworkingSocketsDebugOutputType_Warning, "[%s] %llu unreliable messages dropped in all",
                DescriptionOf(connection).c_str(), static_cast<unsigned long long>(connection.dropped));
}

void EnetSockets::HandleDisconnect(ENetPeer* peer, uint32_t data) {
    HSteamNetConnection handle = HandleOf(peer);
    // This peer is already being closed from our side. It is only marked, because ServiceHost is
    // still working on its host; FinishClosing removes it after the loop.
    if (handle == k_HSteamNetConnection_Invalid) {
        for (Closing& closing : closing_) {
            if (closing.peer == peer) closing.done = true;
        }
        return;
    }
    // ENet may use the same peer again for a new connection, which must not start with the old
    // handle.
    SetHandle(peer, k_HSteamNetConnection_Invalid);
    Connection* connection = Find(handle);
    if (connection == nullptr) return;
    // The connection itself stays until CloseConnection, so that the application can read its last
    // messages and its state.
    connection->peer = nullptr;
    connection->waitingSends.clear();
    connection->waitingBytes = 0;
    // ENet reports a time-out with 0, while the closes in this code send a reason other than 0, so
    // the value tells the two apart.
    if (data != 0) {
        SetState(*connection, k_ESteamNetworkingConnectionState_ClosedByPeer, static_cast<int>(data), "closed by peer");
        return;
    }
    SetState(*connection, k_ESteamNetworkingConnectionState_ProblemDetectedLocally, k_ESteamNetConnectionEnd_Misc_Timeout,
             "timed out");
}

void EnetSockets::HandleProbe(Connection& connection, const uint8_t* bytes, size_t size) {
    if (size != kProbeSize || connection.peer == nullptr) return;
    uint64_t stamp;
    std::memcpy(&stamp, bytes + 1, sizeof stamp);
    if (bytes[0] == kProbePing) {
        // Returns the sender's stamp unchanged, so the round trip is measured on the sender's
        // clock alone and the two clocks need not agree.
        SendProbe(connection.peer, kProbePong, stamp);
        enet_host_flush(connection.peer->host);
        return;
    }
    uint64_t now = NowMicros();
    // A stamp from the future would wrap the unsigned subtraction below into a huge value.
    if (bytes[0] != kProbePong || stamp > now) return;
    // Whole milliseconds, rounded up: a measured round trip is never reported as none.
    auto sample = static_cast<int>(std::min<uint64_t>((now - stamp + 999) / 1000, 1000000));
    // The first sample counts as it is, as a negative ping means none yet. Later ones weigh a
    // quarter: 40 ms and a sample of 80 give (120 + 80) / 4 = 50.
    connection.pingMs = connection.pingMs < 0 ? sample : (connection.pingMs * 3 + sample) / 4;
}

void EnetSockets::SendProbes() {
    auto now = Clock::now();
    for (auto& [handle, connection] : connections_) {
        if (connection->state != k_ESteamNetworkingConnectionState_Connected || connection->peer == nullptr) continue;
        if (now < connection->nextPing) continue;
        // Counted from now and not from the missed time, so a late round sends one probe and no
        // burst.
        connection->nextPing = now + settings_.pingInterval;
        SendProbe(connection->peer, kProbePing, NowMicros());
        enet_host_flush(connection->peer->host);
    }
}

void EnetSockets::FinishClosing() {
    auto now = Clock::now();
    std::erase_if(closing_, [now](Closing& closing) {
        // An entry stays until ENet has confirmed the disconnect or its deadline has passed.
        if (!closing.done && now < closing.deadline) return false;
        if (closing.ownHost != nullptr) {
            enet_host_destroy(closing.ownHost);
        } else if (!closing.done) {
            // A peer on a listen socket's host must give back its place without the host being
            // destroyed. When the close is done ENet has freed that place already and may have
            // given it to a newcomer, so it is not reset.
            enet_peer_reset(closing.peer);
        }
        return true;
    });
}

// Waits for traffic without the mutex, so application threads can work meanwhile, then serves all
// hosts under it. The result of poll is ignored: it only ends the wait early. Closing hosts are
// not polled but are served in each round anyway, and the short wait also limits how long the
// destructor blocks in join.
void EnetSockets::ServiceLoop() {
    while (!stopping_) {
        std::vector<pollfd> sockets;
        {
            std::lock_guard lock(mutex_);
            for (auto& [handle, socket] : listenSockets_) sockets.push_back({socket.host->socket, POLLIN, 0});
            for (auto& [handle, connection] : connections_) {
                if (connection->ownHost != nullptr) sockets.push_back({connection->ownHost->socket, POLLIN, 0});
            }
        }
        if (sockets.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleWaitMs));
        } else {
            poll(sockets.data(), sockets.size(), kIdleWaitMs);
        }
        std::lock_guard lock(mutex_);
        ServiceAll();
    }
}

}  // namespace Vantorel::Net
