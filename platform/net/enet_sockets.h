#pragma once
// The ENet back-end of the transport seam: real UDP between processes.
//
// How it maps the library's promises onto ENet:
// - every reliable message of a connection goes on ENet channel 0, so they keep one order
//   (the message header's own channel byte is payload and never an ENet channel);
// - unreliable messages, with or without delay, go unsequenced on ENet channel 1, so they
//   never wait behind a reliable retransmission;
// - channel 2 carries the back-end's own ping probes, which give the round trip;
// - a close by the peer with a reason arrives as ClosedByPeer (4); a time-out, or a connect
//   that nobody answers, as ProblemDetectedLocally (5);
// - received messages wait in the connection's inbox within its receive limits: ENet has
//   acknowledged a reliable message before the inbox sees it, so one that does not fit ends the
//   connection (ProblemDetectedLocally, and the peer sees a close with
//   k_ESteamNetConnectionEnd_Misc_Generic) rather than being lost silently;
// - only numeric IPv4 addresses: ENet 1.3 has no IPv6.
#include "platform/net/message_inbox.h"
#include "platform/net/networking_sockets.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetPacket;

namespace Vantorel::Net {

struct EnetSettings {
    // With a service thread, acknowledgements, resends and pings go on while the caller is
    // busy, as the real library's own thread does. Without one, RunCallbacks services the
    // sockets (a server that runs its own loop, and can stop servicing on purpose).
    bool serviceThread = true;
    // Silence after which a connection, or a connect attempt, ends with ProblemDetectedLocally.
    std::chrono::milliseconds timeout{10000};
    // How often each end sends a ping probe.
    std::chrono::milliseconds pingInterval{1000};
};

// The time-out from VANTOREL_NET_TIMEOUT_MS (milliseconds) when set, else the default.
EnetSettings EnetSettingsFromEnvironment();

class EnetSockets final : public ISteamNetworkingSockets {
public:
    explicit EnetSockets(EnetSettings settings);
    ~EnetSockets();
    EnetSockets(const EnetSockets&) = delete;
    EnetSockets& operator=(const EnetSockets&) = delete;

    HSteamNetConnection ConnectByIPAddress(const SteamNetworkingIPAddr& address, int optionCount,
                                           const SteamNetworkingConfigValue_t* options) override;
    EResult SendMessageToConnection(HSteamNetConnection connection, const void* data, uint32_t size, int sendFlags,
                                    int64_t* outMessageNumber) override;
    int ReceiveMessagesOnConnection(HSteamNetConnection connection, SteamNetworkingMessage_t** outMessages,
                                    int maxMessages) override;
    void RunCallbacks() override;
    EResult GetConnectionRealTimeStatus(HSteamNetConnection connection, SteamNetConnectionRealTimeStatus_t* status,
                                        int laneCount, SteamNetConnectionRealTimeLaneStatus_t* lanes) override;
    bool CloseConnection(HSteamNetConnection connection, int reason, const char* debug, bool linger) override;
    HSteamListenSocket CreateListenSocketIP(const SteamNetworkingIPAddr& address, int optionCount,
                                            const SteamNetworkingConfigValue_t* options) override;
    bool GetListenSocketAddress(HSteamListenSocket socket, SteamNetworkingIPAddr* address) override;
    EResult AcceptConnection(HSteamNetConnection connection) override;
    bool CloseListenSocket(HSteamListenSocket socket) override;

private:
    struct Outgoing {
        std::vector<uint8_t> bytes;
        int sendFlags = 0;
    };
    struct ReceiveLimits {
        size_t bytes = k_nSteamNetworkingRecvBufferSizeDefault;
        size_t messages = k_nSteamNetworkingRecvBufferMessagesDefault;
    };
    struct Connection {
        HSteamNetConnection handle = k_HSteamNetConnection_Invalid;
        _ENetHost* ownHost = nullptr;  // an outgoing connection's own one-peer host
        _ENetPeer* peer = nullptr;     // null once ENet has let the peer go
        HSteamListenSocket listenSocket = k_HSteamListenSocket_Invalid;
        SteamNetworkingIPAddr remote;
        ESteamNetworkingConnectionState state = k_ESteamNetworkingConnectionState_None;
        int endReason = 0;
        FnSteamNetConnectionStatusChanged callback = nullptr;
        std::deque<Outgoing> waitingSends;  // sent while connecting
        size_t waitingBytes = 0;
        MessageInbox inbox;
        size_t inboxBytes = 0;
        ReceiveLimits limits;
        uint64_t dropped = 0;  // unreliable messages that found the inbox full
        int pingMs = -1;
        std::chrono::steady_clock::time_point nextPing{};
    };
    struct ListenSocket {
        _ENetHost* host = nullptr;
        FnSteamNetConnectionStatusChanged callback = nullptr;
        ReceiveLimits limits;  // of the connections it accepts
    };
    // A connection the application closed: kept only until ENet has sent its goodbye.
    struct Closing {
        _ENetHost* ownHost = nullptr;
        _ENetPeer* peer = nullptr;
        std::chrono::steady_clock::time_point deadline;
        bool done = false;  // ENet has reported the disconnect
    };
    struct PendingCallback {
        FnSteamNetConnectionStatusChanged callback;
        SteamNetConnectionStatusChangedCallback_t info;
    };

    Connection* Find(HSteamNetConnection handle);
    Connection& AddConnection(_ENetPeer* peer, _ENetHost* ownHost, FnSteamNetConnectionStatusChanged callback);
    void SetState(Connection& connection, ESteamNetworkingConnectionState state, int endReason, const char* debug);
    static std::string DescriptionOf(const Connection& connection);
    static ReceiveLimits ReceiveLimitsOption(int optionCount, const SteamNetworkingConfigValue_t* options);
    EResult SendNow(Connection& connection, const void* data, size_t size, int sendFlags);
    void ServiceAll();
    void ServiceHost(_ENetHost* host, HSteamListenSocket listenSocket);
    void HandleConnect(HSteamListenSocket listenSocket, _ENetPeer* peer);
    void HandleReceive(_ENetPeer* peer, uint8_t channel, _ENetPacket* packet);
    void EndForFullInbox(Connection& connection);
    void CountDrop(Connection& connection);
    void ReleaseInbox(Connection& connection);
    void HandleDisconnect(_ENetPeer* peer, uint32_t data);
    void HandleProbe(Connection& connection, const uint8_t* bytes, size_t size);
    void SendProbes();
    void FinishClosing();
    void ServiceLoop();

    const EnetSettings settings_;
    std::mutex mutex_;
    std::map<HSteamNetConnection, std::unique_ptr<Connection>> connections_;
    std::map<HSteamListenSocket, ListenSocket> listenSockets_;
    std::vector<Closing> closing_;
    std::vector<PendingCallback> callbacks_;
    uint32_t nextHandle_ = 1;
    std::atomic<bool> stopping_{false};
    std::thread serviceThread_;
};

}  // namespace Vantorel::Net
