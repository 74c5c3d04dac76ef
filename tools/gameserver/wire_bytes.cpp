/*
 * Turns bytes into lowercase hex text and reads such text back, taking uppercase digits too.
 */
#include "tools/gameserver/wire_bytes.h"

namespace GameServer {

std::string ToHex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

bool FromHex(std::string_view text, std::vector<uint8_t>& out) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    // Holds the first digit of a pair, or -1 between pairs. A blank may even split a pair: "4 1"
    // gives 0x41.
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        int d = digit(c);
        // Bytes decoded before the bad character stay in `out`.
        if (d < 0) return false;
        if (high < 0) {
            high = d;
            continue;
        }
        out.push_back(static_cast<uint8_t>(high * 16 + d));
        high = -1;
    }
    // An odd number of digits leaves one waiting, which is a failure.
    return high < 0;
}

}  // namespace GameServer
