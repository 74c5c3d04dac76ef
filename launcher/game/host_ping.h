#pragma once
// The last resort of the server status: does the server's host answer the system's ping?
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace status {

inline constexpr int kPingTimeoutMs = 10000;

// The round-trip time of the first reply in the output of "ping -n 1 ...", in the wordings of
// the system utility ("time<1ms TTL=128" gives 1, "время=12мс TTL=128" gives 12). None when no
// reply line is there. The time must carry its unit, so that a line of another ping
// ("icmp_seq=1 ttl=64 time=0.04 ms") never passes for one.
std::optional<std::uint64_t> ping_output_ms(std::string_view output);

// A host name (letters, digits and "-" in dot-separated labels, none beginning or ending with
// "-") or an IP literal: the only texts that may go on ping's command line.
bool is_host_text(std::string_view host);

// Runs "ping -n 1 -w 1500 HOST", hidden, for at most 10 s; the round-trip time of its reply.
// None for a text that is no host, a ping that cannot be started, or no reply.
std::optional<std::uint64_t> ping_host(const std::string& host);

}  // namespace status
