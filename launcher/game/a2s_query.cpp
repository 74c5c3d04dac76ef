/*
 * Asks a game server for its status over UDP and turns the answer into a JSON object. The query
 * sends a request and reads replies in a loop: a challenge is sent back in a new request, and any
 * other datagram ends the query. One deadline covers all rounds. The readers share a cursor passed
 * by reference, which may run past a short datagram's end without harm.
 */
#include "launcher/game/a2s_query.h"

#include <optional>

#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "platform/win/udp_sockets.h"

namespace status {
namespace {

constexpr std::string_view kReplyPrefix = "\xFF\xFF\xFF\xFF";
constexpr char kChallengeType = 'A';
constexpr char kInfoType = 'I';
constexpr std::int64_t kNsPerMs = 1'000'000;

// Needs the four prefix bytes and a type byte. An empty result equals no type, so callers can
// compare it directly.
std::optional<char> reply_type(std::string_view datagram) {
    if (datagram.size() < 5 || !datagram.starts_with(kReplyPrefix)) return std::nullopt;
    return datagram[4];
}

util::Json byte_at(std::string_view datagram, std::size_t& cursor) {
    if (cursor >= datagram.size()) return nullptr;
    // Read as unsigned, so that a count of 200 does not come out as -56.
    return static_cast<unsigned char>(datagram[cursor++]);
}

util::Json offline() { return util::Json::object({{"online", false}}); }

// Owns the socket and is not copyable, so it is closed once. Creation may fail; open_to checks for
// that and must come before send and receive.
class UdpSocket {
public:
    UdpSocket() : socket_(Win::socket(Win::AF_INET, Win::SOCK_DGRAM, Win::IPPROTO_UDP)) {}
    ~UdpSocket() {
        if (valid()) Win::closesocket(socket_);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool valid() const { return socket_ != Win::INVALID_SOCKET; }

    bool open_to(const Win::SocketAddressV4& server) {
        // Port 0 lets the system choose a local port.
        return valid() && Win::bind(socket_, Win::SocketAddressV4{{0, 0, 0, 0}, 0}) == 0 &&
               Win::connect(socket_, server) == 0;
    }

    bool send(std::string_view bytes) {
        return Win::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
    }

    // One datagram within `timeout_ms`; none on any error or time-out.
    std::optional<std::string> receive(Win::DWORD timeout_ms) {
        // A value of 0 would mean waiting without limit, so callers must pass at least 1.
        if (Win::setsockopt(socket_, Win::SOL_SOCKET, Win::SO_RCVTIMEO, &timeout_ms, sizeof timeout_ms) != 0) {
            return std::nullopt;
        }
        std::string buffer(kA2sMaxDatagramBytes, '\0');
        int got = Win::recv(socket_, buffer.data(), static_cast<int>(buffer.size()), 0);
        if (got == Win::SOCKET_ERROR) return std::nullopt;
        // An empty datagram gives an empty string, not a missing one, and so still counts as an
        // answer.
        buffer.resize(static_cast<std::size_t>(got));
        return buffer;
    }

private:
    Win::SOCKET socket_;
};

}  // namespace

std::string a2s_info_request(std::string_view challenge) {
    std::string request(kReplyPrefix);
    request += 'T';
    request += "Source Engine Query";
    // Added by itself, because appending the literal leaves out its closing NUL.
    request += '\0';
    request += challenge;
    return request;
}

std::string read_a2s_string(std::string_view datagram, std::size_t& cursor) {
    // Callers may skip past the end; substr would throw there. For "ab", NUL, "cd", the calls give
    // "ab" with the cursor at 3, "cd" at 5, then "".
    if (cursor >= datagram.size()) {
        cursor = datagram.size();
        return "";
    }
    std::size_t end = datagram.find('\0', cursor);
    std::size_t stop = end == std::string_view::npos ? datagram.size() : end;
    std::string text = Win::Narrow(Win::Widen(datagram.substr(cursor, stop - cursor)));
    cursor = end == std::string_view::npos ? datagram.size() : end + 1;
    return text;
}

bool a2s_challenge(std::string_view datagram, std::string& challenge) {
    if (reply_type(datagram) != kChallengeType) return false;
    // The type check guarantees five bytes, so position 5 is at most the end and a bare challenge
    // yields an empty text.
    challenge = std::string(datagram.substr(5, 4));
    return true;
}

util::Json a2s_reply_status(std::string_view datagram, std::uint64_t ping_ms) {
    util::Json status = util::Json::object({{"online", true}, {"ping", ping_ms}});
    if (reply_type(datagram) != kInfoType) return status;
    // Skips the prefix, the type and the protocol byte.
    std::size_t cursor = 6;
    status["name"] = read_a2s_string(datagram, cursor);
    status["map"] = read_a2s_string(datagram, cursor);
    read_a2s_string(datagram, cursor);  // the game folder
    status["game"] = read_a2s_string(datagram, cursor);
    cursor += 2;  // the application id
    status["players"] = byte_at(datagram, cursor);
    status["maxPlayers"] = byte_at(datagram, cursor);
    status["source"] = "a2s";
    return status;
}

util::Json query_a2s(const std::string& host, std::uint16_t port) {
    Win::SocketAddressV4 server;
    if (Win::GetAddrInfoV4(host, port, &server) != 0) return offline();
    UdpSocket socket;
    if (!socket.open_to(server)) return offline();
    // The clock is read before each send: an answer can come before the send returns.
    std::int64_t sent_at = Win::SteadyClockNs();
    if (!socket.send(a2s_info_request())) return offline();
    // Fixed at the first send; later rounds move sent_at for the ping but gain no time.
    const std::int64_t deadline = sent_at + kA2sDeadlineMs * kNsPerMs;
    for (;;) {
        std::int64_t left = deadline - Win::SteadyClockNs();
        if (left <= 0) return offline();
        // Rounded up: 1 ns left gives 1 ms, where rounding down would give 0, a wait without
        // limit.
        auto timeout_ms = static_cast<Win::DWORD>((left + kNsPerMs - 1) / kNsPerMs);
        std::optional<std::string> datagram = socket.receive(timeout_ms);
        if (!datagram) return offline();
        auto ping_ms = static_cast<std::uint64_t>((Win::SteadyClockNs() - sent_at) / kNsPerMs);
        std::string challenge;
        // Tested first, since a2s_reply_status would report a challenge as an online server.
        if (!a2s_challenge(*datagram, challenge)) return a2s_reply_status(*datagram, ping_ms);
        sent_at = Win::SteadyClockNs();
        if (sent_at >= deadline) return offline();
        if (!socket.send(a2s_info_request(challenge))) return offline();
    }
}

}  // namespace status
