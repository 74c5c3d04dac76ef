/*
 * Tests the in-memory transport through the same calls an application makes, steering it with the
 * injection methods. The fixture connects with RecordState as the status callback, which appends
 * to seenStates whenever RunCallbacks delivers a change. The tests then compare that log, the
 * received messages, the recorded sends and the returned results with what was injected.
 */
#include "platform/net/memory_sockets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Net {
namespace {

// Global because the callback is a plain function that gets no pointer to the fixture.
std::vector<SteamNetConnectionStatusChangedCallback_t> seenStates;

// Copies the whole record, since info points into a list that lives only as long as the
// RunCallbacks call.
void RecordState(SteamNetConnectionStatusChangedCallback_t* info) { seenStates.push_back(*info); }

class MemorySocketsTest : public testing::Test {
protected:
    // The log outlives each fixture, so entries from an earlier test would otherwise upset the
    // size checks.
    void SetUp() override { seenStates.clear(); }

    // Both locals may go out of scope on return: the connection keeps its own copy of the address
    // and only the function pointer from the option.
    HSteamNetConnection Connect() {
        SteamNetworkingIPAddr address;
        address.ParseString("127.0.0.1:7777");
        SteamNetworkingConfigValue_t option;
        option.SetPtr(k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged, reinterpret_cast<void*>(&RecordState));
        return sockets.ConnectByIPAddress(address, 1, &option);
    }

    MemorySockets sockets;
};

TEST_F(MemorySocketsTest, StatesReachTheCallbackOnlyInsideRunCallbacks) {
    HSteamNetConnection connection = Connect();
    ASSERT_NE(connection, k_HSteamNetConnection_Invalid);
    sockets.InjectState(connection, k_ESteamNetworkingConnectionState_Connected);
    EXPECT_TRUE(seenStates.empty());

    sockets.RunCallbacks();
    // Two, although the test injected one: ConnectByIPAddress queued Connecting itself, ahead of
    // the injected Connected.
    ASSERT_EQ(seenStates.size(), 2u);
    EXPECT_EQ(seenStates[0].m_info.m_eState, k_ESteamNetworkingConnectionState_Connecting);
    EXPECT_EQ(seenStates[1].m_info.m_eState, k_ESteamNetworkingConnectionState_Connected);
    EXPECT_EQ(seenStates[1].m_eOldState, k_ESteamNetworkingConnectionState_Connecting);
    EXPECT_EQ(seenStates[1].m_hConn, connection);

    sockets.InjectState(connection, k_ESteamNetworkingConnectionState_ClosedByPeer, 1001, "kicked");
    sockets.RunCallbacks();
    // The log keeps growing across RunCallbacks calls, so the close is the third entry, at index
    // 2.
    ASSERT_EQ(seenStates.size(), 3u);
    EXPECT_EQ(seenStates[2].m_info.m_eEndReason, 1001);
    EXPECT_STREQ(seenStates[2].m_info.m_szEndDebug, "kicked");
}

TEST_F(MemorySocketsTest, InjectedMessagesArriveInOrderAndRelease) {
    HSteamNetConnection connection = Connect();
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {4};
    sockets.InjectMessage(connection, first);
    sockets.InjectMessage(connection, second);

    SteamNetworkingMessage_t* messages[4];
    ASSERT_EQ(sockets.ReceiveMessagesOnConnection(connection, messages, 4), 2);
    EXPECT_EQ(messages[0]->m_cbSize, 3);
    EXPECT_EQ(static_cast<uint8_t*>(messages[0]->m_pData)[2], 3);
    EXPECT_EQ(messages[1]->m_cbSize, 1);
    // Received messages belong to the caller, who must release each one; the fixture no longer
    // does it.
    messages[0]->Release();
    messages[1]->Release();
    EXPECT_EQ(sockets.ReceiveMessagesOnConnection(connection, messages, 4), 0);
    // No connection was made under this handle, so the result is -1, while the drained but open
    // connection above gives 0.
    EXPECT_EQ(sockets.ReceiveMessagesOnConnection(connection + 99, messages, 4), -1);
}

TEST_F(MemorySocketsTest, FailedSendsReturnTheChosenResultAndSendNothing) {
    HSteamNetConnection connection = Connect();
    const uint8_t bytes[] = {9};
    // Two failures are armed for three sends: the first two use them up, the third succeeds, and
    // TakeSent holds that one alone.
    sockets.FailSends(k_EResultLimitExceeded, 2);
    EXPECT_EQ(sockets.SendMessageToConnection(connection, bytes, 1, k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultLimitExceeded);
    EXPECT_EQ(sockets.SendMessageToConnection(connection, bytes, 1, k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultLimitExceeded);
    EXPECT_EQ(sockets.SendMessageToConnection(connection, bytes, 1, k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultOK);
    std::vector<SentMessage> sent = sockets.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sendFlags, k_nSteamNetworkingSend_Reliable);
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>{9});
}

TEST_F(MemorySocketsTest, OversizedMessagesAreRefused) {
    HSteamNetConnection connection = Connect();
    // One byte over the limit, the smallest size that must be refused.
    std::vector<uint8_t> big(k_cbMaxSteamNetworkingSocketsMessageSizeSend + 1);
    EXPECT_EQ(sockets.SendMessageToConnection(connection, big.data(), static_cast<uint32_t>(big.size()), 0, nullptr),
              k_EResultInvalidParam);
    EXPECT_TRUE(sockets.TakeSent().empty());
}

TEST_F(MemorySocketsTest, RefusedConnectGivesTheInvalidHandle) {
    sockets.RefuseConnects(true);
    EXPECT_EQ(Connect(), k_HSteamNetConnection_Invalid);
    // The refused attempt still counts, and its address is still recorded.
    EXPECT_EQ(sockets.ConnectCount(), 1);
    EXPECT_EQ(sockets.LastConnectAddress().m_port, 7777);
}

TEST_F(MemorySocketsTest, PingIsUnknownUntilSet) {
    HSteamNetConnection connection = Connect();
    SteamNetConnectionRealTimeStatus_t status;
    ASSERT_EQ(sockets.GetConnectionRealTimeStatus(connection, &status, 0, nullptr), k_EResultOK);
    // -1 is the value a new connection starts with, so unknown stays distinct from a measured ping
    // of 0.
    EXPECT_EQ(status.m_nPing, -1);
    sockets.SetPing(connection, 42);
    ASSERT_EQ(sockets.GetConnectionRealTimeStatus(connection, &status, 0, nullptr), k_EResultOK);
    EXPECT_EQ(status.m_nPing, 42);
}

TEST_F(MemorySocketsTest, AClosedConnectionRefusesEverything) {
    HSteamNetConnection connection = Connect();
    const uint8_t bytes[] = {1};
    // Left unread on purpose, so that the close happens with a message waiting; the receive below
    // must then give -1 and not deliver it.
    sockets.InjectMessage(connection, bytes);
    EXPECT_TRUE(sockets.CloseConnection(connection, 0, "", false));
    EXPECT_TRUE(sockets.IsClosed(connection));
    SteamNetworkingMessage_t* message;
    EXPECT_EQ(sockets.ReceiveMessagesOnConnection(connection, &message, 1), -1);
    EXPECT_EQ(sockets.SendMessageToConnection(connection, bytes, 1, 0, nullptr), k_EResultNoConnection);
    sockets.RunCallbacks();  // the pending Connecting is not delivered for a closed connection
    EXPECT_TRUE(seenStates.empty());
}

}  // namespace
}  // namespace Vantorel::Net
