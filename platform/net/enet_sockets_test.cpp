/*
 * Runs two EnetSockets objects in one process over real UDP on the loopback address and checks
 * what each end reports. The client has its own service thread, while the server moves only when a
 * test pumps it, so a test can freeze the server just by not pumping. PumpUntil drives everything:
 * it services the server, delivers the client's callbacks and then tries the test's condition
 * until a deadline passes. Status changes collect in global lists and received bytes in the
 * fixture's inboxes, and the tests judge those records. A second fixture adds small receive limits
 * and captures debug output to see what happens when the client's inbox is full.
 */
#include "platform/net/enet_sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vantorel::Net {
namespace {

using namespace std::chrono_literals;

// Global because the status callback is a plain function pointer with no room for a fixture. No
// lock guards these two lists, so the callbacks have to run on the test's own thread, inside
// RunCallbacks.
std::vector<SteamNetConnectionStatusChangedCallback_t> clientStates;
std::vector<SteamNetConnectionStatusChangedCallback_t> serverStates;

// Stores a copy, so a test can still inspect the state after the callback has returned.
void RecordClientState(SteamNetConnectionStatusChangedCallback_t* info) { clientStates.push_back(*info); }
void RecordServerState(SteamNetConnectionStatusChangedCallback_t* info) { serverStates.push_back(*info); }

// SetPtr takes a void pointer, hence the cast from a function pointer. C++ supports that cast only
// conditionally, but POSIX and Windows both allow it.
SteamNetworkingConfigValue_t CallbackOption(FnSteamNetConnectionStatusChanged callback) {
    SteamNetworkingConfigValue_t option;
    option.SetPtr(k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged, reinterpret_cast<void*>(callback));
    return option;
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) { return list; }

// Builds an eight-byte message with the header channel in byte 0 and the number in bytes 4 to 7,
// in host byte order, which is enough because both ends share one process. On a little-endian
// machine, Numbered(1, 300) ends in 0x2C, 1, 0, 0.
std::vector<uint8_t> Numbered(uint8_t headerChannel, uint32_t number) {
    std::vector<uint8_t> bytes = {headerChannel, 11, 0, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data() + 4, &number, sizeof number);
    return bytes;
}

// Needs at least eight bytes, since it reads bytes 4 to 7 without checking the size.
uint32_t NumberOf(const std::vector<uint8_t>& bytes) {
    uint32_t number = 0;
    std::memcpy(&number, bytes.data() + 4, sizeof number);
    return number;
}

// Searches the whole history, not just the latest state: once a state has been seen this stays
// true until the list is cleared.
bool HasState(const std::vector<SteamNetConnectionStatusChangedCallback_t>& states,
              ESteamNetworkingConnectionState state) {
    for (const auto& seen : states) {
        if (seen.m_info.m_eState == state) return true;
    }
    return false;
}

// A client with its own service thread, as the plug-in runs it, and a server that is serviced
// only when the test pumps it, so that a test can stop servicing it on purpose.
class EnetLoopback : public testing::Test {
protected:
    // The lists outlive each fixture, so they are emptied before a socket exists that could add to
    // them. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        clientStates.clear();
        serverStates.clear();
        SteamNetworkingIPAddr bind;
        // Port 0 lets the system pick a free port, so parallel test runs do not collide. The real
        // port is read back into serverAddress below.
        bind.ParseString("127.0.0.1:0");
        SteamNetworkingConfigValue_t option = CallbackOption(&RecordServerState);
        listen = server.CreateListenSocketIP(bind, 1, &option);
        ASSERT_NE(listen, k_HSteamListenSocket_Invalid);
        ASSERT_TRUE(server.GetListenSocketAddress(listen, &serverAddress));
        ASSERT_NE(serverAddress.m_port, 0);
    }

    // Much shorter than the defaults of 10 s and 1 s, so the time-out tests end quickly and a ping
    // value arrives early. Static, because the initialiser of the client member calls it.
    static EnetSettings ClientSettings() {
        EnetSettings settings;
        settings.timeout = 1500ms;
        settings.pingInterval = 100ms;
        return settings;
    }

    // Returns while the connection is still being made. Success or failure shows up later in
    // clientStates, once callbacks are pumped.
    HSteamNetConnection Connect(SteamNetworkingIPAddr address) {
        SteamNetworkingConfigValue_t option = CallbackOption(&RecordClientState);
        return client.ConnectByIPAddress(address, 1, &option);
    }

    // Services both ends until the condition holds; generous, since CI machines are slow.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds limit = 15s, bool pumpServer = true) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            // With pumpServer false the server answers nothing at all, because it has no service
            // thread. That is how the tests freeze it.
            if (pumpServer) PumpServer();
            client.RunCallbacks();
            // Tried after each pump, so a condition sees the states and server messages of that
            // same pass. A condition that reads client messages must call ReceiveOnClient itself.
            if (condition()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    void PumpServer() {
        server.RunCallbacks();
        for (const auto& state : serverStates) {
            // The loop walks the full history on each pump, so the zero check is what keeps the
            // same connection from being accepted twice. Only the first client is served until a
            // test sets accepted back to 0.
            if (state.m_info.m_eState == k_ESteamNetworkingConnectionState_Connecting && accepted == 0) {
                accepted = state.m_hConn;
                EXPECT_EQ(server.AcceptConnection(accepted), k_EResultOK);
            }
        }
        SteamNetworkingMessage_t* messages[64];
        if (accepted == 0) return;
        // Takes at most 64 messages a pass and leaves the rest for later ones: 400 messages need
        // at least seven passes. An unknown handle gives -1, and then the loop does not run.
        int count = server.ReceiveMessagesOnConnection(accepted, messages, 64);
        for (int i = 0; i < count; ++i) {
            auto* data = static_cast<uint8_t*>(messages[i]->m_pData);
            serverInbox.emplace_back(data, data + messages[i]->m_cbSize);
            // The bytes belong to the message, so they are copied out before it is released.
            messages[i]->Release();
        }
    }

    // PumpUntil does not call this, so messages pile up in the client's inbox until a test asks
    // for them. The receive limit tests depend on that.
    void ReceiveOnClient(HSteamNetConnection connection) {
        SteamNetworkingMessage_t* messages[64];
        int count = client.ReceiveMessagesOnConnection(connection, messages, 64);
        for (int i = 0; i < count; ++i) {
            auto* data = static_cast<uint8_t*>(messages[i]->m_pData);
            clientInbox.emplace_back(data, data + messages[i]->m_cbSize);
            messages[i]->Release();
        }
    }

    // The two ends reach Connected at different moments, so each gets its own wait. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    HSteamNetConnection ConnectAndWait() {
        HSteamNetConnection connection = Connect(serverAddress);
        EXPECT_NE(connection, k_HSteamNetConnection_Invalid);
        EXPECT_TRUE(PumpUntil([&] { return HasState(clientStates, k_ESteamNetworkingConnectionState_Connected); }));
        EXPECT_TRUE(PumpUntil([&] { return HasState(serverStates, k_ESteamNetworkingConnectionState_Connected); }));
        return connection;
    }

    // Without a service thread the server's network work happens only in RunCallbacks. It keeps
    // the default time-out of 10 s, well above the client's 1.5 s.
    EnetSockets server{EnetSettings{.serviceThread = false}};
    EnetSockets client{ClientSettings()};
    HSteamListenSocket listen = k_HSteamListenSocket_Invalid;
    SteamNetworkingIPAddr serverAddress;
    // 0 means that no connection has been accepted yet.
    HSteamNetConnection accepted = 0;
    std::vector<std::vector<uint8_t>> serverInbox;
    std::vector<std::vector<uint8_t>> clientInbox;
};

TEST_F(EnetLoopback, ConnectReportsConnectingThenConnectedOnBothEnds) {
    HSteamNetConnection connection = ConnectAndWait();
    ASSERT_GE(clientStates.size(), 2u);
    EXPECT_EQ(clientStates[0].m_info.m_eState, k_ESteamNetworkingConnectionState_Connecting);
    EXPECT_EQ(clientStates[0].m_hConn, connection);
    EXPECT_EQ(clientStates[1].m_info.m_eState, k_ESteamNetworkingConnectionState_Connected);
    ASSERT_GE(serverStates.size(), 2u);
    EXPECT_EQ(serverStates[0].m_info.m_eState, k_ESteamNetworkingConnectionState_Connecting);
    EXPECT_EQ(serverStates[0].m_info.m_hListenSocket, listen);
    EXPECT_EQ(serverStates[1].m_info.m_eState, k_ESteamNetworkingConnectionState_Connected);
}

// The header channel byte cycles through 0, 1 and 2, yet all the reliable messages must come out
// in one order.
TEST_F(EnetLoopback, ReliableMessagesKeepOneOrderAcrossHeaderChannels) {
    HSteamNetConnection connection = ConnectAndWait();
    constexpr uint32_t kCount = 400;
    for (uint32_t i = 0; i < kCount; ++i) {
        std::vector<uint8_t> bytes = Numbered(static_cast<uint8_t>(i % 3), i);
        ASSERT_EQ(client.SendMessageToConnection(connection, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                 k_nSteamNetworkingSend_Reliable, nullptr),
                  k_EResultOK);
        // Eight unreliable messages, at i = 0, 50 and so on to 350, are mixed in. Their number
        // lies far above kCount, so they can be filtered out, and the test does not require them
        // to arrive.
        if (i % 50 == 0) {
            std::vector<uint8_t> noise = Numbered(1, 999999);
            client.SendMessageToConnection(connection, noise.data(), static_cast<uint32_t>(noise.size()),
                                           k_nSteamNetworkingSend_Unreliable, nullptr);
        }
    }
    std::vector<uint32_t> reliable;
    ASSERT_TRUE(PumpUntil([&] {
        // Rebuilt from the whole inbox on each pass, since serverInbox only grows during the test.
        reliable.clear();
        for (const auto& bytes : serverInbox) {
            if (NumberOf(bytes) != 999999) reliable.push_back(NumberOf(bytes));
        }
        return reliable.size() == kCount;
    }));
    // With exactly 400 entries, finding i at position i rules out gaps, duplicates and swaps
    // together.
    for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(reliable[i], i);
}

// Nothing resends an unreliable message, so this counts on the loopback interface delivering it.
TEST_F(EnetLoopback, UnreliableNoDelayFrameArrives) {
    HSteamNetConnection connection = ConnectAndWait();
    std::vector<uint8_t> voice = {2, 12, 0, 0, 1, 7, 0xAA, 0xBB};
    ASSERT_EQ(client.SendMessageToConnection(connection, voice.data(), static_cast<uint32_t>(voice.size()),
                                             k_nSteamNetworkingSend_UnreliableNoDelay, nullptr),
              k_EResultOK);
    EXPECT_TRUE(PumpUntil([&] { return !serverInbox.empty(); }));
    ASSERT_EQ(serverInbox.size(), 1u);
    EXPECT_EQ(serverInbox[0], voice);
}

// The server has not been pumped when the send is made, so the handshake cannot have finished and
// the message has to wait for it.
TEST_F(EnetLoopback, SendsMadeWhileConnectingGoOutOnceConnected) {
    HSteamNetConnection connection = Connect(serverAddress);
    std::vector<uint8_t> early = Bytes({0, 0, 0, 0, 42});
    ASSERT_EQ(client.SendMessageToConnection(connection, early.data(), static_cast<uint32_t>(early.size()),
                                             k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultOK);
    EXPECT_TRUE(PumpUntil([&] { return !serverInbox.empty(); }));
    ASSERT_EQ(serverInbox.size(), 1u);
    EXPECT_EQ(serverInbox[0], early);
}

TEST_F(EnetLoopback, ServerCloseWithLingerDeliversItsLastLineThenClosedByPeer) {
    HSteamNetConnection connection = ConnectAndWait();
    std::vector<uint8_t> kick = Bytes({0, 10, 0, 0, 'K', 'I', 'C', 'K', '|', 'x'});
    ASSERT_EQ(server.SendMessageToConnection(accepted, kick.data(), static_cast<uint32_t>(kick.size()),
                                             k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultOK);
    // Linger is true, so the reliable message sent just before must still reach the client ahead
    // of the close.
    ASSERT_TRUE(server.CloseConnection(accepted, 1005, "kicked", true));
    ASSERT_TRUE(PumpUntil([&] { return HasState(clientStates, k_ESteamNetworkingConnectionState_ClosedByPeer); }));
    EXPECT_EQ(clientStates.back().m_info.m_eEndReason, 1005);
    // A close by the peer leaves the client's handle and inbox usable: messages that arrived
    // earlier can still be read, while new sends are refused.
    ReceiveOnClient(connection);
    ASSERT_EQ(clientInbox.size(), 1u);
    EXPECT_EQ(clientInbox[0], kick);
    EXPECT_EQ(client.SendMessageToConnection(connection, kick.data(), 4, k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultNoConnection);
}

TEST_F(EnetLoopback, ClientCloseReachesTheServerAsClosedByPeer) {
    HSteamNetConnection connection = ConnectAndWait();
    ASSERT_TRUE(client.CloseConnection(connection, 1000, "bye", false));
    EXPECT_TRUE(PumpUntil([&] { return HasState(serverStates, k_ESteamNetworkingConnectionState_ClosedByPeer); }));
    SteamNetworkingMessage_t* message;
    // Closing one's own end gives up the handle at once, so receiving on it returns -1, unlike
    // after a close by the peer.
    EXPECT_EQ(client.ReceiveMessagesOnConnection(connection, &message, 1), -1);
}

// The wait allows 20 s for a 1.5 s time-out. ClosedByPeer must not appear, because the silent
// server never said goodbye.
TEST_F(EnetLoopback, AFrozenServerEndsInProblemDetectedLocally) {
    ConnectAndWait();
    // The server stops servicing; the client's time-out is 1.5 s.
    EXPECT_TRUE(PumpUntil(
        [&] { return HasState(clientStates, k_ESteamNetworkingConnectionState_ProblemDetectedLocally); }, 20s, false));
    EXPECT_FALSE(HasState(clientStates, k_ESteamNetworkingConnectionState_ClosedByPeer));
}

TEST_F(EnetLoopback, AConnectNobodyAnswersEndsInProblemDetectedLocally) {
    // Copied from a port that was just in use and is then closed, so nothing should be listening
    // there.
    SteamNetworkingIPAddr nowhere = serverAddress;
    server.CloseListenSocket(listen);
    HSteamNetConnection connection = Connect(nowhere);
    // The attempt itself still yields a valid handle; the failure arrives later as a state change.
    ASSERT_NE(connection, k_HSteamNetConnection_Invalid);
    EXPECT_TRUE(PumpUntil(
        [&] { return HasState(clientStates, k_ESteamNetworkingConnectionState_ProblemDetectedLocally); }, 20s, false));
    EXPECT_FALSE(HasState(clientStates, k_ESteamNetworkingConnectionState_Connected));
}

TEST_F(EnetLoopback, PingIsUnknownUntilAProbeReturns) {
    HSteamNetConnection connection = Connect(serverAddress);
    SteamNetConnectionRealTimeStatus_t status;
    ASSERT_EQ(client.GetConnectionRealTimeStatus(connection, &status, 0, nullptr), k_EResultOK);
    // The server has not been pumped yet, so no probe can have come back.
    EXPECT_EQ(status.m_nPing, -1);
    EXPECT_TRUE(PumpUntil([&] {
        client.GetConnectionRealTimeStatus(connection, &status, 0, nullptr);
        return status.m_nPing >= 0;
    }));
    // A loopback round trip can take less than a millisecond, but a measured ping must still not
    // be reported as 0.
    EXPECT_GE(status.m_nPing, 1);
    EXPECT_LT(status.m_nPing, 5000);
    EXPECT_EQ(client.GetConnectionRealTimeStatus(connection, &status, 1, nullptr), k_EResultInvalidParam);
}

TEST_F(EnetLoopback, TheLargestMessageArrivesAndALargerOneIsRefused) {
    HSteamNetConnection connection = ConnectAndWait();
    std::vector<uint8_t> largest(k_cbMaxSteamNetworkingSocketsMessageSizeSend);
    // Multiplying by 7 gives a pattern that repeats only every 256 bytes, so a misplaced piece of
    // the message would show up in the comparison.
    for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i * 7);
    // The size is one more than the vector holds, so the refusal has to come before any byte is
    // read.
    EXPECT_NE(client.SendMessageToConnection(connection, largest.data(), static_cast<uint32_t>(largest.size() + 1),
                                             k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultOK);
    ASSERT_EQ(client.SendMessageToConnection(connection, largest.data(), static_cast<uint32_t>(largest.size()),
                                             k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultOK);
    ASSERT_TRUE(PumpUntil([&] { return !serverInbox.empty(); }));
    ASSERT_EQ(serverInbox.size(), 1u);
    EXPECT_EQ(serverInbox[0], largest);
}

// Byte 0 carries the sender's index. Order between threads is not defined, so only each thread's
// own sequence is checked.
TEST_F(EnetLoopback, SendsFromSeveralThreadsKeepEachThreadsOrder) {
    HSteamNetConnection connection = ConnectAndWait();
    constexpr int kThreads = 4;
    constexpr uint32_t kEach = 150;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        senders.emplace_back([&, t] {
            for (uint32_t i = 0; i < kEach; ++i) {
                std::vector<uint8_t> bytes = Numbered(static_cast<uint8_t>(t), i);
                client.SendMessageToConnection(connection, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                               k_nSteamNetworkingSend_Reliable, nullptr);
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    ASSERT_TRUE(PumpUntil([&] { return serverInbox.size() == kThreads * kEach; }));
    // A missing key starts at 0, which is the first number each thread sends.
    std::map<uint8_t, uint32_t> next;
    for (const auto& bytes : serverInbox) {
        ASSERT_EQ(NumberOf(bytes), next[bytes[0]]) << "thread " << int(bytes[0]);
        ++next[bytes[0]];
    }
}

TEST_F(EnetLoopback, UnknownHandlesAreRefused) {
    uint8_t byte = 0;
    SteamNetworkingMessage_t* message;
    SteamNetConnectionRealTimeStatus_t status;
    // Handles count up from 1, so this fresh client has never given out 12345.
    EXPECT_EQ(client.SendMessageToConnection(12345, &byte, 1, 0, nullptr), k_EResultNoConnection);
    EXPECT_EQ(client.ReceiveMessagesOnConnection(12345, &message, 1), -1);
    EXPECT_EQ(client.GetConnectionRealTimeStatus(12345, &status, 0, nullptr), k_EResultNoConnection);
    EXPECT_FALSE(client.CloseConnection(12345, 0, "", false));
    SteamNetworkingIPAddr ipv6;
    // A cleared address is all zeros, which is not an IPv4-mapped one. The port is set so that a
    // zero port cannot be the cause of the refusal.
    ipv6.Clear();
    ipv6.m_port = 1;
    EXPECT_EQ(client.ConnectByIPAddress(ipv6, 0, nullptr), k_HSteamNetConnection_Invalid);
}

// --- the receive limits ---

std::mutex debugMutex;
// Locked, unlike the state lists, because debug lines can also come from the client's service
// thread.
std::vector<std::string> debugLines;

void RecordDebugOutput(ESteamNetworkingSocketsDebugOutputType, const char* text) {
    std::lock_guard lock(debugMutex);
    debugLines.emplace_back(text);
}

bool DebugLineHas(const std::string& part) {
    std::lock_guard lock(debugMutex);
    for (const std::string& line : debugLines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

class EnetReceiveLimits : public EnetLoopback {
protected:
    // The lines are cleared before the output function is installed, so nothing can be adding to
    // them at that moment.
    void SetUp() override {
        EnetLoopback::SetUp();
        debugLines.clear();
        SteamNetworkingUtils_LibV4()->SetDebugOutputFunction(k_ESteamNetworkingSocketsDebugOutputType_Warning,
                                                             &RecordDebugOutput);
    }
    // The output function is global to the process, so it is removed here to keep later tests from
    // writing into debugLines.
    void TearDown() override {
        SteamNetworkingUtils_LibV4()->SetDebugOutputFunction(k_ESteamNetworkingSocketsDebugOutputType_None, nullptr);
    }

    // The limits are set on the client only, so they bound what the server sends to it.
    HSteamNetConnection ConnectWithLimits(int32_t messages, int32_t bytes) {
        SteamNetworkingConfigValue_t options[3] = {CallbackOption(&RecordClientState)};
        options[1].SetInt32(k_ESteamNetworkingConfig_RecvBufferMessages, messages);
        options[2].SetInt32(k_ESteamNetworkingConfig_RecvBufferSize, bytes);
        HSteamNetConnection connection = client.ConnectByIPAddress(serverAddress, 3, options);
        EXPECT_TRUE(PumpUntil([&] { return HasState(clientStates, k_ESteamNetworkingConnectionState_Connected); }));
        EXPECT_TRUE(PumpUntil([&] { return HasState(serverStates, k_ESteamNetworkingConnectionState_Connected); }));
        return connection;
    }

    // size must be at least 8, or the resize would cut off the number; larger sizes are padded
    // with zeros. A failed ASSERT leaves only this helper, not the calling test.
    void ServerSends(uint32_t count, size_t size, int sendFlags) {
        for (uint32_t i = 0; i < count; ++i) {
            std::vector<uint8_t> bytes = Numbered(0, i);
            bytes.resize(size);
            ASSERT_EQ(server.SendMessageToConnection(accepted, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                     sendFlags, nullptr),
                      k_EResultOK);
        }
    }
};

TEST_F(EnetReceiveLimits, UnreliableMessagesBeyondEitherLimitAreDroppedAndCountedAndTheConnectionGoesOn) {
    // Each case reaches one limit while staying far below the other. Ten 8-byte messages are only
    // 80 bytes, and 3000 bytes hold exactly ten messages of 300.
    struct Case {
        int32_t messages;
        int32_t bytes;
        size_t size;
    } cases[] = {
        {10, 1024 * 1024, 8},  // ten messages
        {1000, 3000, 300},     // ten messages' bytes
    };
    for (const Case& c : cases) {
        HSteamNetConnection connection = ConnectWithLimits(c.messages, c.bytes);
        // Nothing reads the client's inbox meanwhile, so of 110 messages the first 10 fill it and
        // the other 100 are dropped.
        ServerSends(110, c.size, k_nSteamNetworkingSend_Unreliable);
        ASSERT_TRUE(PumpUntil([] { return DebugLineHas("100 unreliable messages dropped so far"); }));
        // The line for 100 does not contain this text, since "100 unreliable" has a second zero
        // after the "10". A separate line must have been written at ten drops.
        EXPECT_TRUE(DebugLineHas("10 unreliable messages dropped so far"));
        clientInbox.clear();
        ReceiveOnClient(connection);
        ASSERT_EQ(clientInbox.size(), 10u) << c.size;
        for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(NumberOf(clientInbox[i]), i) << "the first ones stay";

        // Reading the ten messages made room again, so a reliable message must now get through and
        // show that the drops did not end the connection.
        ServerSends(1, c.size, k_nSteamNetworkingSend_Reliable);
        clientInbox.clear();
        ASSERT_TRUE(PumpUntil([&] {
            ReceiveOnClient(connection);
            return !clientInbox.empty();
        }));
        EXPECT_FALSE(HasState(clientStates, k_ESteamNetworkingConnectionState_ProblemDetectedLocally));
        ASSERT_TRUE(client.CloseConnection(connection, 0, "", false));
        PumpUntil([&] { return HasState(serverStates, k_ESteamNetworkingConnectionState_ClosedByPeer); });
        // All of this must be reset before the next case. An old Connecting entry would make
        // PumpServer accept the closed handle again, old client states would end the connect waits
        // at once, and old debug lines would satisfy the drop checks.
        accepted = 0;
        serverStates.clear();
        clientStates.clear();
        debugLines.clear();
    }
}

TEST_F(EnetReceiveLimits, AReliableMessageThatCannotBeKeptEndsTheConnectionOnBothEnds) {
    // Five messages fit, so the sixth reliable one ends the connection; the byte limit is never
    // close.
    HSteamNetConnection connection = ConnectWithLimits(5, 1024 * 1024);
    ServerSends(20, 8, k_nSteamNetworkingSend_Reliable);
    ASSERT_TRUE(
        PumpUntil([] { return HasState(clientStates, k_ESteamNetworkingConnectionState_ProblemDetectedLocally); }));
    // This refers into clientStates, so it must not be used after the next pump, where a new entry
    // could move the list's storage.
    const SteamNetConnectionInfo_t& ended = clientStates.back().m_info;
    EXPECT_EQ(ended.m_eEndReason, k_ESteamNetConnectionEnd_Misc_Generic);
    EXPECT_STREQ(ended.m_szEndDebug, "receive buffer full: a reliable message could not be kept");
    EXPECT_TRUE(DebugLineHas("receive buffer full: a reliable message could not be kept"));
    ASSERT_TRUE(PumpUntil([] { return HasState(serverStates, k_ESteamNetworkingConnectionState_ClosedByPeer); }));
    EXPECT_EQ(serverStates.back().m_info.m_eEndReason, k_ESteamNetConnectionEnd_Misc_Generic);

    ReceiveOnClient(connection);
    ASSERT_EQ(clientInbox.size(), 5u) << "what was kept before the end is still there";
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(NumberOf(clientInbox[i]), i);
    uint8_t byte = 0;
    EXPECT_EQ(client.SendMessageToConnection(connection, &byte, 1, k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultNoConnection);
    // The handle outlives the failure until the application closes it, so this close still
    // succeeds.
    EXPECT_TRUE(client.CloseConnection(connection, 0, "", false));
}

}  // namespace
}  // namespace Vantorel::Net
