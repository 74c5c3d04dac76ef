#pragma once
// Bytes from hexadecimal text, for golden records in tests and fuzz seeds: pairs of hex
// digits, with any spaces between them ignored. Aborts on anything else, since a typo in a
// golden record must not pass as different bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace Vantorel::Wire {

inline std::vector<uint8_t> HexBytes(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        std::abort();
    };
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        if (high < 0) {
            high = digit(c);
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(high * 16 + digit(c)));
        high = -1;
    }
    if (high >= 0) std::abort();
    return bytes;
}

}  // namespace Vantorel::Wire
