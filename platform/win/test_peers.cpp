/*
 * Gives tests host sockets whose reads and accepts first wait in poll, so a missing datagram,
 * client or byte ends in an empty result. A UDP peer binds itself to a free loopback port when
 * constructed. A Unix listener binds its path, and Accept hands the new descriptor to a connection
 * object, which then owns and closes it. Failed setup throws, while failed reads, accepts and
 * stream writes are reported in the return value.
 */
#include "platform/win/test_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Win::Testing {
namespace {

// True when the descriptor has something to read (or has closed) within the time-out.
bool Readable(int descriptor, int timeoutMs) {
    // poll also reports a hang-up or an error without being asked for it, so a true result means
    // only that the next read will tell. An interrupted wait starts again with the full time-out.
    pollfd wait{descriptor, POLLIN, 0};
    int ready;
    do {
        ready = poll(&wait, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

UdpTestPeer::UdpTestPeer() {
    descriptor_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose a free port; getsockname then overwrites the address with the
    // one chosen.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (descriptor_ < 0 || bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("no loopback UDP socket for the test");
    }
    port_ = ntohs(address.sin_port);
}

UdpTestPeer::~UdpTestPeer() { close(descriptor_); }

std::optional<UdpTestPeer::Datagram> UdpTestPeer::Receive(int timeoutMs) {
    if (!Readable(descriptor_, timeoutMs)) return std::nullopt;
    // Larger than the biggest IPv4 UDP payload (65507 bytes), so no datagram is cut. An empty
    // datagram gives a result with empty bytes, not none.
    char buffer[65536];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t got = recvfrom(descriptor_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (got < 0) return std::nullopt;
    return Datagram{std::string(buffer, static_cast<size_t>(got)), ntohs(from.sin_port)};
}

void UdpTestPeer::SendTo(uint16_t port, std::string_view bytes) {
    sockaddr_in to = Loopback(port);
    sendto(descriptor_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

UnixTestConnection::~UnixTestConnection() { Close(); }

UnixTestConnection::UnixTestConnection(UnixTestConnection&& other) noexcept : descriptor_(other.descriptor_) {
    // The source must give up the descriptor, or its destructor would close the one that now
    // belongs to this object.
    other.descriptor_ = -1;
}

std::optional<std::string> UnixTestConnection::ReadExactly(size_t size, int timeoutMs) {
    std::string bytes;
    // The time-out bounds each wait for more bytes, not the whole read. Asking for no more than is
    // missing leaves later bytes in the socket: with 4096 of 5000 bytes read, the next call asks
    // for 904.
    while (bytes.size() < size) {
        if (!Readable(descriptor_, timeoutMs)) return std::nullopt;
        char buffer[4096];
        ssize_t got = recv(descriptor_, buffer, std::min(sizeof buffer, size - bytes.size()), 0);
        if (got <= 0) return std::nullopt;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

bool UnixTestConnection::WaitForClose(int timeoutMs) {
    char byte;
    // Pending bytes are read and dropped until recv reports the end or an error; each dropped byte
    // starts the time-out anew.
    while (Readable(descriptor_, timeoutMs)) {
        ssize_t got = recv(descriptor_, &byte, 1, 0);
        if (got <= 0) return true;
    }
    return false;
}

bool UnixTestConnection::WaitReadable(int timeoutMs) { return Readable(descriptor_, timeoutMs); }

bool UnixTestConnection::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL a write to a closed client would raise SIGPIPE and end the test
        // process. A send may take only part of the bytes, hence the loop.
        ssize_t sent = send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void UnixTestConnection::EndWrites() { shutdown(descriptor_, SHUT_WR); }

void UnixTestConnection::Close() {
    if (descriptor_ >= 0) close(descriptor_);
    // Makes a second Close, or the destructor after an explicit Close, do nothing.
    descriptor_ = -1;
}

UnixSocketTestListener::UnixSocketTestListener(std::filesystem::path path) : path_(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string text = path_.string();
    // A text as long as sun_path is refused too, because the copy below includes the terminating
    // zero.
    if (text.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long for the test");
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    descriptor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor_ < 0 || bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(descriptor_, 8) != 0) {
        throw std::runtime_error("no Unix socket for the test at " + text);
    }
}

UnixSocketTestListener::~UnixSocketTestListener() {
    close(descriptor_);
    // Closing the socket leaves its file behind, and a later bind to the same path would fail on
    // it.
    unlink(path_.c_str());
}

std::optional<UnixTestConnection> UnixSocketTestListener::Accept(int timeoutMs) {
    if (!Readable(descriptor_, timeoutMs)) return std::nullopt;
    int client = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return std::nullopt;
    return UnixTestConnection(client);
}

}  // namespace Win::Testing
