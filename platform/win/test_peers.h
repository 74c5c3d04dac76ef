#pragma once
// For tests: the far ends that the machine's sockets and pipes talk to, on the host's own
// sockets. A UDP endpoint on 127.0.0.1 with a port of the system's choosing, and a Unix stream
// socket listening at a path (the server end of a named pipe, named_pipes.h). Every wait is
// bounded by a time-out, so a broken test fails instead of hanging.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Win::Testing {

class UdpTestPeer {
public:
    UdpTestPeer();
    ~UdpTestPeer();
    UdpTestPeer(const UdpTestPeer&) = delete;
    UdpTestPeer& operator=(const UdpTestPeer&) = delete;

    uint16_t Port() const { return port_; }

    struct Datagram {
        std::string bytes;
        uint16_t fromPort = 0;
    };
    // The next datagram, or none once `timeoutMs` has passed.
    std::optional<Datagram> Receive(int timeoutMs);
    void SendTo(uint16_t port, std::string_view bytes);

private:
    int descriptor_ = -1;
    uint16_t port_ = 0;
};

// One accepted client of a UnixSocketTestListener.
class UnixTestConnection {
public:
    explicit UnixTestConnection(int descriptor) : descriptor_(descriptor) {}
    ~UnixTestConnection();
    UnixTestConnection(UnixTestConnection&& other) noexcept;
    UnixTestConnection(const UnixTestConnection&) = delete;
    UnixTestConnection& operator=(const UnixTestConnection&) = delete;

    // Exactly `size` bytes; none when the client closes or `timeoutMs` passes first.
    std::optional<std::string> ReadExactly(size_t size, int timeoutMs);
    // True when the client has closed its end within `timeoutMs`.
    bool WaitForClose(int timeoutMs);
    // True when bytes (or the client's close) are waiting within `timeoutMs`.
    bool WaitReadable(int timeoutMs);
    bool Write(std::string_view bytes);
    // The client reads the end of the bytes after those written, while its own writes still arrive.
    void EndWrites();
    void Close();

private:
    int descriptor_ = -1;
};

class UnixSocketTestListener {
public:
    explicit UnixSocketTestListener(std::filesystem::path path);
    ~UnixSocketTestListener();
    UnixSocketTestListener(const UnixSocketTestListener&) = delete;
    UnixSocketTestListener& operator=(const UnixSocketTestListener&) = delete;

    // The next client, or none once `timeoutMs` has passed.
    std::optional<UnixTestConnection> Accept(int timeoutMs);
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
};

}  // namespace Win::Testing
