/*
 * Converts numeric IPv4 text with an optional port to and from an address held as sixteen IPv6
 * bytes. Parsing splits off the port at the first colon, reads four octets, and stores both
 * through SetIPv4 once everything has been accepted, so a failed parse leaves the address as it
 * was. Writing goes back through GetIPv4, which yields 0 for an address that is not IPv4-mapped.
 */
#include "platform/net/networking_sockets.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The start of an IPv4-mapped IPv6 address (::ffff:a.b.c.d); the four IPv4 octets follow in bytes
// 12 to 15.
constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// A decimal number of 1 to 5 digits no larger than limit; nothing else.
std::optional<uint32_t> ParseDecimal(std::string_view text, uint32_t limit) {
    // The five-digit cap keeps value at 99999 or less, so the arithmetic below cannot wrap before
    // the limit is tested.
    if (text.empty() || text.size() > 5) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > limit) return std::nullopt;
    return value;
}

std::optional<uint32_t> ParseIPv4(std::string_view text) {
    uint32_t ip = 0;
    for (int part = 0; part < 4; ++part) {
        size_t dot = text.find('.');
        bool last = part == 3;
        // The last part must have no dot left and the earlier ones must have one: "1.2.3" fails at
        // part 2, "1.2.3.4.5" at part 3.
        if (last != (dot == std::string_view::npos)) return std::nullopt;
        std::string_view digits = last ? text : text.substr(0, dot);
        // "01" is refused so that no octal reading can differ from ours.
        if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
        std::optional<uint32_t> octet = ParseDecimal(digits, 255);
        if (!octet) return std::nullopt;
        ip = (ip << 8) | *octet;
        if (!last) text.remove_prefix(dot + 1);
    }
    return ip;
}

}  // namespace

void SteamNetworkingIPAddr::Clear() { *this = SteamNetworkingIPAddr{}; }

bool SteamNetworkingIPAddr::IsIPv4() const { return std::memcmp(m_ipv6, kMappedPrefix, sizeof kMappedPrefix) == 0; }

uint32_t SteamNetworkingIPAddr::GetIPv4() const {
    if (!IsIPv4()) return 0;
    return uint32_t{m_ipv6[12]} << 24 | uint32_t{m_ipv6[13]} << 16 | uint32_t{m_ipv6[14]} << 8 | m_ipv6[15];
}

void SteamNetworkingIPAddr::SetIPv4(uint32_t ip, uint16_t port) {
    Clear();
    std::memcpy(m_ipv6, kMappedPrefix, sizeof kMappedPrefix);
    m_ipv6[12] = static_cast<uint8_t>(ip >> 24);
    m_ipv6[13] = static_cast<uint8_t>(ip >> 16);
    m_ipv6[14] = static_cast<uint8_t>(ip >> 8);
    m_ipv6[15] = static_cast<uint8_t>(ip);
    m_port = port;
}

bool SteamNetworkingIPAddr::ParseString(const char* text) { return SteamNetworkingIPAddr_ParseString(this, text); }

bool SteamNetworkingIPAddr_ParseString(SteamNetworkingIPAddr* address, const char* text) {
    if (address == nullptr || text == nullptr) return false;
    std::string_view rest(text);
    uint32_t port = 0;
    // Without a colon the port stays 0, but a colon with nothing after it is refused, because
    // ParseDecimal rejects empty text.
    if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
        std::optional<uint32_t> parsed = ParseDecimal(rest.substr(colon + 1), 65535);
        if (!parsed) return false;
        port = *parsed;
        rest = rest.substr(0, colon);
    }
    std::optional<uint32_t> ip = ParseIPv4(rest);
    if (!ip) return false;
    address->SetIPv4(*ip, static_cast<uint16_t>(port));
    return true;
}

void SteamNetworkingIPAddr_ToString(const SteamNetworkingIPAddr* address, char* buffer, size_t size, bool withPort) {
    if (buffer == nullptr || size == 0) return;
    uint32_t ip = address->GetIPv4();
    if (withPort) {
        std::snprintf(buffer, size, "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255,
                      static_cast<unsigned>(address->m_port));
        return;
    }
    std::snprintf(buffer, size, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
}
