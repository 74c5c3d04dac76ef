#pragma once
// Winsock's datagram sockets, IPv4 only, as far as a query of a game server needs them: resolve
// a host, open a UDP socket, bind, connect it to one peer, send, receive with a time-out, close.
// On this machine they are the host's sockets. Failures return SOCKET_ERROR (or INVALID_SOCKET)
// and leave a Winsock error code for WSAGetLastError, mapped from the host's as Windows reports
// the same condition: a connected socket whose peer port is closed fails its receive with
// WSAECONNRESET, an expired receive time-out gives WSAETIMEDOUT, and a datagram longer than the
// buffer gives WSAEMSGSIZE (its first bytes are still delivered).
//
// Addresses are kept in host byte order here (the port a plain number); a Windows build
// converts them to SOCKADDR_IN at the call.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/win/errors.h"

namespace Win {

using SOCKET = uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr int SOL_SOCKET = 0xffff;
inline constexpr int SO_RCVTIMEO = 0x1006;

inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSANO_DATA = 11004;

struct SocketAddressV4 {
    std::array<uint8_t, 4> ip{};  // 127.0.0.1 is {127, 0, 0, 1}
    uint16_t port = 0;
};

// The calling thread's last Winsock error.
int WSAGetLastError();

// getaddrinfo for an IPv4 datagram peer: an IPv4 literal, or a host name through the system's
// resolver, taking its first IPv4 address. 0, or WSAHOST_NOT_FOUND / WSANO_DATA.
int GetAddrInfoV4(std::string_view host, uint16_t port, SocketAddressV4* address);

// Only AF_INET, SOCK_DGRAM and IPPROTO_UDP (or 0) are known (WSAEAFNOSUPPORT / WSAEINVAL).
SOCKET socket(int family, int type, int protocol);
int bind(SOCKET socket, const SocketAddressV4& local);
// From now on the socket sends to `peer` and receives from it alone; the system drops datagrams
// of every other sender.
int connect(SOCKET socket, const SocketAddressV4& peer);
// The bytes sent, or SOCKET_ERROR.
int send(SOCKET socket, const void* buffer, int length, int flags);
// The bytes of one datagram, or SOCKET_ERROR.
int recv(SOCKET socket, void* buffer, int length, int flags);
// SO_RCVTIMEO at SOL_SOCKET alone: a DWORD of milliseconds, 0 for no limit.
int setsockopt(SOCKET socket, int level, int name, const void* value, int length);
int closesocket(SOCKET socket);

}  // namespace Win
