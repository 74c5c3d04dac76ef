/*
 * Puts Winsock-shaped calls on top of HostUdp, whose failures arrive as negated errno values. The
 * socket calls turn the SOCKET into a host descriptor, translate a failure with FromErrno and
 * leave it through Fail in a slot of the calling thread, which WSAGetLastError reads. Success does
 * not clear that slot, so it has a meaning only right after a failed call. GetAddrInfoV4 stands
 * apart: it returns its error directly and leaves the slot alone.
 */
#include "platform/win/udp_sockets.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/host_udp.h"

namespace Win {
namespace {

thread_local int lastSocketError = 0;

int Fail(int error) {
    lastSocketError = error;
    return SOCKET_ERROR;
}

// Takes the negative result as it came, so -ECONNREFUSED gives WSAECONNRESET. A host error without
// a case here is reported as WSAEINVAL.
int FromErrno(long negated) {
    switch (-negated) {
        case EAGAIN: return WSAETIMEDOUT;  // the receive time-out (EWOULDBLOCK is the same value)
        case ECONNREFUSED: return WSAECONNRESET;  // how Windows reports the peer's port unreachable
        case EACCES: return WSAEACCES;
        case EADDRINUSE: return WSAEADDRINUSE;
        case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
        case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
        case EBADF:
        case ENOTSOCK: return WSAENOTSOCK;
        case EFAULT: return WSAEFAULT;
        case EHOSTUNREACH: return WSAEHOSTUNREACH;
        case EINTR: return WSAEINTR;
        case EMSGSIZE: return WSAEMSGSIZE;
        case ENETUNREACH: return WSAENETUNREACH;
        case ENOBUFS:
        case ENOMEM: return WSAENOBUFS;
        case ENOTCONN: return WSAENOTCONN;
        default: return WSAEINVAL;
    }
}

// 0, or SOCKET_ERROR with the error left for WSAGetLastError.
int Outcome(long result) { return result < 0 ? Fail(FromErrno(result)) : 0; }

// A value too large for a descriptor becomes -1. A plain cast would cut 0x100000003 down to 3,
// which may be another open descriptor.
int Descriptor(SOCKET socket) { return socket > 0x7fffffff ? -1 : static_cast<int>(socket); }

}  // namespace

int WSAGetLastError() { return lastSocketError; }

int GetAddrInfoV4(std::string_view host, uint16_t port, SocketAddressV4* address) {
    std::string name(host);
    // An embedded zero would end the name early wherever it is read as a C string, and another
    // host would be looked up.
    if (name.empty() || name.find('\0') != std::string::npos) return WSAHOST_NOT_FOUND;
    switch (HostUdp::ResolveV4(name, &address->ip)) {
        case HostUdp::Resolved::NoHost: return WSAHOST_NOT_FOUND;
        case HostUdp::Resolved::NoAddress: return WSANO_DATA;
        case HostUdp::Resolved::Found: break;
    }
    // Reached only when an address was found; on the error returns the port keeps its earlier
    // value.
    address->port = port;
    return 0;
}

SOCKET socket(int family, int type, int protocol) {
    if (family != AF_INET) {
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    // Protocol 0 means the default of the socket type, which for a datagram socket is UDP.
    if (type != SOCK_DGRAM || (protocol != 0 && protocol != IPPROTO_UDP)) {
        Fail(WSAEINVAL);
        return INVALID_SOCKET;
    }
    long descriptor = HostUdp::Open();
    if (descriptor < 0) {
        Fail(FromErrno(descriptor));
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(descriptor);
}

int bind(SOCKET socket, const SocketAddressV4& local) {
    return Outcome(HostUdp::Bind(Descriptor(socket), local.ip, local.port));
}

int connect(SOCKET socket, const SocketAddressV4& peer) {
    return Outcome(HostUdp::Connect(Descriptor(socket), peer.ip, peer.port));
}

int send(SOCKET socket, const void* buffer, int length, int flags) {
    // A negative length must be stopped before the cast to size_t, which would turn it into a huge
    // count. No flag is supported.
    if (length < 0 || flags != 0) return Fail(WSAEINVAL);
    long sent = HostUdp::Send(Descriptor(socket), buffer, static_cast<size_t>(length));
    return sent < 0 ? Fail(FromErrno(sent)) : static_cast<int>(sent);
}

int recv(SOCKET socket, void* buffer, int length, int flags) {
    if (length < 0 || flags != 0) return Fail(WSAEINVAL);
    bool truncated = false;
    long received = HostUdp::Receive(Descriptor(socket), buffer, static_cast<size_t>(length), &truncated);
    if (received < 0) return Fail(FromErrno(received));
    // The start of the datagram is already in the buffer at this point, but the caller gets
    // SOCKET_ERROR in place of a byte count.
    if (truncated) return Fail(WSAEMSGSIZE);
    return static_cast<int>(received);
}

int setsockopt(SOCKET socket, int level, int name, const void* value, int length) {
    if (level != SOL_SOCKET || name != SO_RCVTIMEO || value == nullptr || length != sizeof(DWORD)) {
        return Fail(WSAEINVAL);
    }
    DWORD milliseconds;
    // Copied because the caller's pointer need not be aligned for a DWORD; the length check above
    // ensures that the sizes agree.
    std::memcpy(&milliseconds, value, sizeof milliseconds);
    return Outcome(HostUdp::SetReceiveTimeout(Descriptor(socket), milliseconds));
}

int closesocket(SOCKET socket) { return Outcome(HostUdp::Close(Descriptor(socket))); }

}  // namespace Win
