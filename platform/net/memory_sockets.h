#pragma once
// The in-memory back-end of the transport seam, for unit tests: no sockets, no threads, no
// time. A test steers it through its control surface: it injects status changes and received
// messages, makes sends fail, sets the ping, and reads back what was sent. Status changes
// reach their callback only inside RunCallbacks, as with the real library.
#include "platform/net/message_inbox.h"
#include "platform/net/networking_sockets.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Vantorel::Net {

struct SentMessage {
    HSteamNetConnection connection = k_HSteamNetConnection_Invalid;
    int sendFlags = 0;
    std::vector<uint8_t> bytes;
};

class MemorySockets final : public ISteamNetworkingSockets {
public:
    MemorySockets() = default;
    ~MemorySockets();
    MemorySockets(const MemorySockets&) = delete;
    MemorySockets& operator=(const MemorySockets&) = delete;

    // --- control surface ---
    // Queues a status change for the connection's callback (delivered by RunCallbacks).
    void InjectState(HSteamNetConnection connection, ESteamNetworkingConnectionState state, int endReason = 0,
                     const char* debug = "");
    // Queues a received message on the connection.
    void InjectMessage(HSteamNetConnection connection, std::span<const uint8_t> bytes);
    // The next `count` sends return `result` and send nothing.
    void FailSends(EResult result, int count = 1);
    // Connects fail (return the invalid handle) while refused.
    void RefuseConnects(bool refused);
    void SetPing(HSteamNetConnection connection, int pingMs);
    // Everything sent since the last call, in order.
    std::vector<SentMessage> TakeSent();
    // The address of the latest connect, and how many connects were made.
    SteamNetworkingIPAddr LastConnectAddress();
    int ConnectCount();
    // Whether the application has closed the connection.
    bool IsClosed(HSteamNetConnection connection);

    // --- the library's calls ---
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
    // The fake has no listening side.
    HSteamListenSocket CreateListenSocketIP(const SteamNetworkingIPAddr&, int,
                                            const SteamNetworkingConfigValue_t*) override;
    bool GetListenSocketAddress(HSteamListenSocket, SteamNetworkingIPAddr*) override;
    EResult AcceptConnection(HSteamNetConnection) override;
    bool CloseListenSocket(HSteamListenSocket) override;

private:
    struct Connection {
        FnSteamNetConnectionStatusChanged callback = nullptr;
        SteamNetworkingIPAddr remote;
        ESteamNetworkingConnectionState state = k_ESteamNetworkingConnectionState_None;
        MessageInbox inbox;
        int pingMs = -1;
        bool closed = false;
    };
    struct PendingState {
        HSteamNetConnection connection;
        ESteamNetworkingConnectionState state;
        int endReason;
        std::string debug;
    };

    Connection* FindOpen(HSteamNetConnection connection);

    std::mutex mutex_;
    std::map<HSteamNetConnection, Connection> connections_;
    std::vector<PendingState> pendingStates_;
    std::vector<SentMessage> sent_;
    EResult failResult_ = k_EResultOK;
    int failCount_ = 0;
    bool refuseConnects_ = false;
    SteamNetworkingIPAddr lastConnect_;
    int connectCount_ = 0;
    HSteamNetConnection nextHandle_ = 1;
};

}  // namespace Vantorel::Net
