#pragma once
// The game server's own status answer: the published Source-engine A2S_INFO query over UDP on
// the server's query port. One request, at most one challenge round, one answer; 2.5 s in all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/app/json.h"

namespace status {

inline constexpr int kA2sDeadlineMs = 2500;
inline constexpr std::size_t kA2sMaxDatagramBytes = 4096;

// FF FF FF FF, "T", "Source Engine Query" and a NUL (25 bytes), then the challenge when given.
std::string a2s_info_request(std::string_view challenge = {});

// The NUL-terminated text at the cursor; the cursor moves past the NUL. A text without its NUL
// ends the datagram: the rest is the text and the cursor moves to the end, so that every field
// after it reads as missing. Ill-formed UTF-8 is replaced by U+FFFD.
std::string read_a2s_string(std::string_view datagram, std::size_t& cursor);

// What one reply datagram, received `ping_ms` after the latest send, says. An information reply
// gives `online` true, `ping`, `name`, `map`, `game`, `players`, `maxPlayers` (null when the
// datagram ends before them) and `source` "a2s"; any other datagram gives `online` true and
// `ping` only. A challenge is not an answer: see a2s_challenge.
util::Json a2s_reply_status(std::string_view datagram, std::uint64_t ping_ms);

// The challenge bytes of a challenge reply (bytes 5 to 8, as many as there are); false for any
// other datagram.
bool a2s_challenge(std::string_view datagram, std::string& challenge);

// Queries host:port. The socket is connected to the server, so datagrams from any other sender
// never count. The status object of the answer, or {"online": false} when the host does not
// resolve, a socket call fails, a receive fails or the deadline passes (also while challenges
// keep coming).
util::Json query_a2s(const std::string& host, std::uint16_t port);

}  // namespace status
