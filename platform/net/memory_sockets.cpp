/*
 * Simulates client connections in memory, with one mutex guarding the connection table, the queued
 * status changes and the record of sends. Connecting creates an entry and queues its first status
 * change; RunCallbacks later applies the queued changes and reports them. Injected messages wait
 * in the connection's inbox until they are received, while sends are copied into a list the test
 * takes away. Closing marks an entry instead of erasing it, and from then on FindOpen treats its
 * handle like an unknown one.
 */
#include "platform/net/memory_sockets.h"

#include "platform/net/status_callback_option.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace Vantorel::Net {
namespace {

// Carries the payload in the same allocation unit as the message, so m_pData stays valid until the
// message is released.
struct MemoryMessage : SteamNetworkingMessage_t {
    std::vector<uint8_t> bytes;
};

// Deletes through the derived type so that bytes is destroyed too. The cast holds because
// InjectMessage sets this function only on messages it created as MemoryMessage.
void ReleaseMemoryMessage(SteamNetworkingMessage_t* message) { delete static_cast<MemoryMessage*>(message); }

}  // namespace

MemorySockets::~MemorySockets() {
    for (auto& [handle, connection] : connections_) {
        ReleaseMessages(connection.inbox);
    }
}

// The caller must hold mutex_ and keep holding it while using the returned pointer. Null means the
// handle is unknown or closed.
MemorySockets::Connection* MemorySockets::FindOpen(HSteamNetConnection handle) {
    auto found = connections_.find(handle);
    if (found == connections_.end() || found->second.closed) return nullptr;
    return &found->second;
}

void MemorySockets::InjectState(HSteamNetConnection connection, ESteamNetworkingConnectionState state, int endReason,
                                const char* debug) {
    std::lock_guard lock(mutex_);
    // The handle is not checked here; RunCallbacks drops changes for connections that are unknown
    // or closed by then. The text is copied into a std::string, so debug must not be null.
    pendingStates_.push_back({connection, state, endReason, debug});
}

void MemorySockets::InjectMessage(HSteamNetConnection handle, std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    Connection* connection = FindOpen(handle);
    if (connection == nullptr) return;
    auto* message = new MemoryMessage;
    message->bytes.assign(bytes.begin(), bytes.end());
    // Taken after assign, which may allocate; the pointer would go stale if bytes were changed
    // later.
    message->m_pData = message->bytes.data();
    message->m_cbSize = static_cast<int>(message->bytes.size());
    message->m_conn = handle;
    message->m_pfnRelease = ReleaseMemoryMessage;
    connection->inbox.push_back(message);
}

void MemorySockets::FailSends(EResult result, int count) {
    std::lock_guard lock(mutex_);
    failResult_ = result;
    // Replaces the remaining count and does not add to it, so a count of 0 cancels failures still
    // outstanding.
    failCount_ = count;
}

void MemorySockets::RefuseConnects(bool refused) {
    std::lock_guard lock(mutex_);
    refuseConnects_ = refused;
}

void MemorySockets::SetPing(HSteamNetConnection handle, int pingMs) {
    std::lock_guard lock(mutex_);
    if (Connection* connection = FindOpen(handle)) connection->pingMs = pingMs;
}

std::vector<SentMessage> MemorySockets::TakeSent() {
    std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
}

SteamNetworkingIPAddr MemorySockets::LastConnectAddress() {
    std::lock_guard lock(mutex_);
    return lastConnect_;
}

int MemorySockets::ConnectCount() {
    std::lock_guard lock(mutex_);
    return connectCount_;
}

bool MemorySockets::IsClosed(HSteamNetConnection handle) {
    std::lock_guard lock(mutex_);
    auto found = connections_.find(handle);
    // An unknown handle gives false, the same as an open one.
    return found != connections_.end() && found->second.closed;
}

HSteamNetConnection MemorySockets::ConnectByIPAddress(const SteamNetworkingIPAddr& address, int optionCount,
                                                      const SteamNetworkingConfigValue_t* options) {
    std::lock_guard lock(mutex_);
    // Counted and recorded before the refusal check, so refused attempts show up in ConnectCount
    // and LastConnectAddress as well.
    ++connectCount_;
    lastConnect_ = address;
    if (refuseConnects_) return k_HSteamNetConnection_Invalid;
    HSteamNetConnection handle = nextHandle_++;
    Connection& connection = connections_[handle];
    connection.callback = StatusCallbackOption(optionCount, options);
    connection.remote = address;
    // Queued and not reported at once, so the caller has its handle before the callback first
    // mentions it.
    pendingStates_.push_back({handle, k_ESteamNetworkingConnectionState_Connecting, 0, ""});
    return handle;
}

EResult MemorySockets::SendMessageToConnection(HSteamNetConnection handle, const void* data, uint32_t size,
                                               int sendFlags, int64_t* outMessageNumber) {
    if (outMessageNumber != nullptr) *outMessageNumber = 0;
    if (size > static_cast<uint32_t>(k_cbMaxSteamNetworkingSocketsMessageSizeSend)) return k_EResultInvalidParam;
    std::lock_guard lock(mutex_);
    // Tested before the failure counter, so a send on a closed connection does not use up one of
    // the failures set by FailSends.
    if (FindOpen(handle) == nullptr) return k_EResultNoConnection;
    if (failCount_ > 0) {
        --failCount_;
        return failResult_;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    sent_.push_back({handle, sendFlags, std::vector<uint8_t>(bytes, bytes + size)});
    return k_EResultOK;
}

int MemorySockets::ReceiveMessagesOnConnection(HSteamNetConnection handle, SteamNetworkingMessage_t** outMessages,
                                               int maxMessages) {
    std::lock_guard lock(mutex_);
    Connection* connection = FindOpen(handle);
    // -1 marks an unusable handle or a null output array, as distinct from an open connection with
    // nothing waiting.
    if (connection == nullptr || outMessages == nullptr) return -1;
    return TakeMessages(connection->inbox, outMessages, maxMessages);
}

void MemorySockets::RunCallbacks() {
    // Changes are gathered under the lock but reported after it is released. The mutex is not
    // recursive, so a callback that called CloseConnection or a send while it was held would
    // deadlock. Changes queued by a callback wait for the next RunCallbacks.
    std::vector<std::pair<FnSteamNetConnectionStatusChanged, SteamNetConnectionStatusChangedCallback_t>> due;
    {
        std::lock_guard lock(mutex_);
        for (const PendingState& pending : pendingStates_) {
            Connection* connection = FindOpen(pending.connection);
            if (connection == nullptr) continue;
            SteamNetConnectionStatusChangedCallback_t info;
            info.m_hConn = pending.connection;
            // Read before the state is overwritten below. With Connecting and Connected queued
            // together, the second report therefore has Connecting as its old state.
            info.m_eOldState = connection->state;
            info.m_info.m_addrRemote = connection->remote;
            info.m_info.m_eState = pending.state;
            info.m_info.m_eEndReason = pending.endReason;
            std::snprintf(info.m_info.m_szEndDebug, sizeof info.m_info.m_szEndDebug, "%s", pending.debug.c_str());
            connection->state = pending.state;
            // The state has already moved on, so a connection without a callback still shows it in
            // GetConnectionRealTimeStatus.
            if (connection->callback != nullptr) due.emplace_back(connection->callback, info);
        }
        pendingStates_.clear();
    }
    for (auto& [callback, info] : due) callback(&info);
}

EResult MemorySockets::GetConnectionRealTimeStatus(HSteamNetConnection handle, SteamNetConnectionRealTimeStatus_t* status,
                                                   int laneCount, SteamNetConnectionRealTimeLaneStatus_t*) {
    if (status == nullptr || laneCount != 0) return k_EResultInvalidParam;
    std::lock_guard lock(mutex_);
    Connection* connection = FindOpen(handle);
    if (connection == nullptr) return k_EResultNoConnection;
    *status = SteamNetConnectionRealTimeStatus_t{};
    status->m_eState = connection->state;
    status->m_nPing = connection->pingMs;
    return k_EResultOK;
}

bool MemorySockets::CloseConnection(HSteamNetConnection handle, int, const char*, bool) {
    std::lock_guard lock(mutex_);
    Connection* connection = FindOpen(handle);
    if (connection == nullptr) return false;
    // The entry stays in the map so that IsClosed can still answer. A second close returns false,
    // and status changes still queued for this handle are skipped by RunCallbacks.
    connection->closed = true;
    ReleaseMessages(connection->inbox);
    return true;
}

// This and the three calls below return fixed refusals and touch no shared state, so they take no
// lock.
HSteamListenSocket MemorySockets::CreateListenSocketIP(const SteamNetworkingIPAddr&, int,
                                                       const SteamNetworkingConfigValue_t*) {
    return k_HSteamListenSocket_Invalid;
}

bool MemorySockets::GetListenSocketAddress(HSteamListenSocket, SteamNetworkingIPAddr*) { return false; }

EResult MemorySockets::AcceptConnection(HSteamNetConnection) { return k_EResultInvalidParam; }

bool MemorySockets::CloseListenSocket(HSteamListenSocket) { return false; }

}  // namespace Vantorel::Net
