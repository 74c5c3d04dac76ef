/*
 * Runs the Winsock-shaped calls against real UDP peers on the loopback interface. ConnectedSocket
 * goes through the whole client sequence of open, bind, resolve and connect, and turns a failed
 * receive into a text, so that data and errors are compared in the same way. The tests cover name
 * resolution, the filtering of senders, the translated receive errors and the refusal of
 * unsupported arguments.
 */
#include "platform/win/udp_sockets.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/test_peers.h"

namespace {

using Win::Testing::UdpTestPeer;

// A client socket connected to the peer's port, as a status query opens it.
class ConnectedSocket {
public:
    // The checks are EXPECT and not ASSERT because a fatal assertion returns from its function,
    // which GoogleTest does not allow in a constructor.
    explicit ConnectedSocket(uint16_t port) {
        socket_ = Win::socket(Win::AF_INET, Win::SOCK_DGRAM, Win::IPPROTO_UDP);
        EXPECT_NE(socket_, Win::INVALID_SOCKET);
        EXPECT_EQ(Win::bind(socket_, Win::SocketAddressV4{{0, 0, 0, 0}, 0}), 0);
        Win::SocketAddressV4 peer;
        EXPECT_EQ(Win::GetAddrInfoV4("127.0.0.1", port, &peer), 0);
        EXPECT_EQ(Win::connect(socket_, peer), 0);
    }
    ~ConnectedSocket() { EXPECT_EQ(Win::closesocket(socket_), 0); }

    int Send(std::string_view bytes) { return Win::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0); }

    // The datagram, or the Winsock error as "error <code>".
    std::string Receive(Win::DWORD timeoutMs, int capacity = 4096) {
        // Set anew before each receive, so one socket can be read with different time-outs in the
        // same test.
        EXPECT_EQ(Win::setsockopt(socket_, Win::SOL_SOCKET, Win::SO_RCVTIMEO, &timeoutMs, sizeof timeoutMs), 0);
        std::string buffer(static_cast<size_t>(capacity), '\0');
        int got = Win::recv(socket_, buffer.data(), capacity, 0);
        if (got == Win::SOCKET_ERROR) return "error " + std::to_string(Win::WSAGetLastError());
        return buffer.substr(0, static_cast<size_t>(got));
    }

private:
    Win::SOCKET socket_ = Win::INVALID_SOCKET;
};

TEST(UdpSocketsTest, HostsResolveToTheirFirstIpv4Address) {
    struct Case {
        const char* host;
        int error;
        std::array<uint8_t, 4> ip;
    };
    const Case cases[] = {
        {"127.0.0.1", 0, {127, 0, 0, 1}},
        {"10.1.2.3", 0, {10, 1, 2, 3}},
        {"localhost", 0, {127, 0, 0, 1}},
        {"", Win::WSAHOST_NOT_FOUND, {}},
        {"no-such-host.invalid", Win::WSAHOST_NOT_FOUND, {}},
    };
    for (const Case& c : cases) {
        Win::SocketAddressV4 address;
        int error = Win::GetAddrInfoV4(c.host, 27015, &address);
        EXPECT_EQ(error, c.error) << c.host;
        // The address and port are compared only after a success, since a failed lookup promises
        // nothing about them.
        if (error == 0) {
            EXPECT_EQ(address.ip, c.ip) << c.host;
            EXPECT_EQ(address.port, 27015);
        }
    }
}

TEST(UdpSocketsTest, AConnectedSocketTalksToItsPeerAlone) {
    UdpTestPeer server;
    UdpTestPeer stranger;
    ConnectedSocket client(server.Port());
    ASSERT_EQ(client.Send("question"), 8);
    std::optional<UdpTestPeer::Datagram> asked = server.Receive(5000);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->bytes, "question");

    // The stranger sends first on purpose: without the filter its datagram would be queued ahead
    // of the answer, and the receive below would return it.
    stranger.SendTo(asked->fromPort, "from a stranger");
    server.SendTo(asked->fromPort, "answer");
    EXPECT_EQ(client.Receive(5000), "answer");
}

TEST(UdpSocketsTest, ReceiveErrorsAreReportedAsWindowsReportsThem) {
    UdpTestPeer server;
    ConnectedSocket client(server.Port());
    ASSERT_EQ(client.Send("x"), 1);
    std::optional<UdpTestPeer::Datagram> asked = server.Receive(5000);
    ASSERT_TRUE(asked);
    server.SendTo(asked->fromPort, std::string(100, 'y'));
    // The datagram has 100 bytes and the buffer 10, so the receive fails although data arrived.
    EXPECT_EQ(client.Receive(5000, 10), "error " + std::to_string(Win::WSAEMSGSIZE));
    // The 90 bytes that did not fit are gone with their datagram; the next receive finds nothing
    // and runs into its time-out.
    EXPECT_EQ(client.Receive(30), "error " + std::to_string(Win::WSAETIMEDOUT));

    uint16_t closedPort;
    {
        // The inner scope closes this peer again, which leaves a port number that was just free
        // and on which nobody is expected to listen.
        UdpTestPeer gone;
        closedPort = gone.Port();
    }
    ConnectedSocket unanswered(closedPort);
    ASSERT_EQ(unanswered.Send("anyone?"), 7);
    // The send succeeds because UDP does not wait for the peer. The host then learns that the port
    // is unreachable and reports it on the connected socket's receive, well before the time-out.
    EXPECT_EQ(unanswered.Receive(5000), "error " + std::to_string(Win::WSAECONNRESET));
}

TEST(UdpSocketsTest, OnlyIpv4DatagramSocketsAndTheReceiveTimeOutAreKnown) {
    // The family is checked before the type, so a valid type still ends in WSAEAFNOSUPPORT here;
    // the next call has a valid family and fails on its type.
    EXPECT_EQ(Win::socket(23, Win::SOCK_DGRAM, 0), Win::INVALID_SOCKET);
    EXPECT_EQ(Win::WSAGetLastError(), Win::WSAEAFNOSUPPORT);
    EXPECT_EQ(Win::socket(Win::AF_INET, 1, 0), Win::INVALID_SOCKET);
    EXPECT_EQ(Win::WSAGetLastError(), Win::WSAEINVAL);

    Win::SOCKET socket = Win::socket(Win::AF_INET, Win::SOCK_DGRAM, 0);
    ASSERT_NE(socket, Win::INVALID_SOCKET);
    Win::DWORD value = 10;
    // Level, value and length are all acceptable, which leaves the option name as the only reason
    // for the refusal.
    EXPECT_EQ(Win::setsockopt(socket, Win::SOL_SOCKET, 0x1005, &value, sizeof value), Win::SOCKET_ERROR);
    EXPECT_EQ(Win::WSAGetLastError(), Win::WSAEINVAL);
    EXPECT_EQ(Win::closesocket(socket), 0);
}

}  // namespace
