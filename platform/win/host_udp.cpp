/*
 * Wraps the host's IPv4 datagram calls so that each outcome fits in one number: the call's result,
 * or the negated errno when it fails. Open yields the descriptor that the other calls take until
 * Close. Send passes no address, so Connect has to set the peer first. ResolveV4 stands apart and
 * reports through its own enum.
 */
#include "platform/win/host_udp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Win::HostUdp {
namespace {

// The four address bytes are already in network order and are copied as they are; only the port is
// swapped. Port 8080 (0x1F90) is stored as the bytes 1F 90.
sockaddr_in Address(const std::array<uint8_t, 4>& ip, uint16_t port) {
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = htons(port);
    std::memcpy(&host.sin_addr, ip.data(), ip.size());
    return host;
}

// Has to receive the result straight from the system call, since another call in between could
// overwrite errno.
long Checked(long result) { return result < 0 ? -errno : result; }

}  // namespace

Resolved ResolveV4(const std::string& host, std::array<uint8_t, 4>* ip) {
    in_addr found{};
    if (inet_pton(AF_INET, host.c_str(), &found) != 1) {
        addrinfo hints{};
        // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* results = nullptr;
        int error = getaddrinfo(host.c_str(), nullptr, &hints, &results);
        // This return leaves `ip` untouched.
        if (error != 0 || results == nullptr) return error == EAI_NODATA ? Resolved::NoAddress : Resolved::NoHost;
        found = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
        freeaddrinfo(results);
    }
    std::memcpy(ip->data(), &found, ip->size());
    return Resolved::Found;
}

// SOCK_CLOEXEC keeps the descriptor from passing to programs the process starts.
long Open() { return Checked(::socket(PF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)); }

long Bind(int descriptor, const std::array<uint8_t, 4>& ip, uint16_t port) {
    sockaddr_in local = Address(ip, port);
    return Checked(::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local));
}

long Connect(int descriptor, const std::array<uint8_t, 4>& ip, uint16_t port) {
    sockaddr_in peer = Address(ip, port);
    return Checked(::connect(descriptor, reinterpret_cast<const sockaddr*>(&peer), sizeof peer));
}

long Send(int descriptor, const void* buffer, size_t length) {
    return Checked(::send(descriptor, buffer, length, MSG_NOSIGNAL));
}

long Receive(int descriptor, void* buffer, size_t length, bool* truncated) {
    // recvmsg is used because it reports a cut datagram in msg_flags: 1500 bytes into a 512-byte
    // buffer return 512 with MSG_TRUNC set, and the rest is lost.
    iovec part{buffer, length};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t received;
    // A signal can end the wait before a datagram comes; that is no failure, so the call is made
    // again.
    do {
        received = ::recvmsg(descriptor, &message, 0);
    } while (received < 0 && errno == EINTR);
    *truncated = received >= 0 && (message.msg_flags & MSG_TRUNC) != 0;
    return Checked(received);
}

long SetReceiveTimeout(int descriptor, uint32_t milliseconds) {
    // The microseconds must stay below a million, hence the split: 1500 ms becomes 1 s and 500000
    // µs. A limit of 0 means waiting without end.
    timeval limit{static_cast<time_t>(milliseconds / 1000), static_cast<suseconds_t>(milliseconds % 1000) * 1000};
    return Checked(::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit));
}

long Close(int descriptor) { return Checked(::close(descriptor)); }

}  // namespace Win::HostUdp
