/*
 * Turns bytes into Base64 text and back, three bytes to four characters at a time through a 24-bit
 * group. Both encoders share one routine and differ in alphabet and padding; the decoder reads
 * only the standard, padded form.
 */
#include "launcher/app/base64.h"

#include <array>
#include <cstdint>

namespace util {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view bytes, std::string_view alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        // A group of n bytes needs n + 1 characters. "fo" fills the group as 0x666F00, which gives
        // the values 25, 38 and 60, or "Zm8"; padding then adds one "=".
        for (std::size_t k = 0; k < count + 1; ++k) {
            out += alphabet[(group >> (18 - 6 * k)) & 0x3F];
        }
        if (pad) out.append(3 - count, '=');
    }
    return out;
}

// A character's position in the alphabet is its value. "=" is not in it, so padding anywhere but
// at the very end is refused here.
std::optional<std::uint32_t> value_of(char c) {
    std::size_t at = kStandard.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<std::uint32_t>(at);
}

}  // namespace

std::string base64_encode(std::string_view bytes) { return encode(bytes, kStandard, true); }

std::string base64url_encode(std::string_view bytes) { return encode(bytes, kUrlSafe, false); }

std::optional<std::string> base64_decode(std::string_view text) {
    // This also keeps text[i + 3] in range below. The empty text passes and decodes to no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::size_t padding = 0;
        if (last) padding = text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padded places count as zero bits, so the group is always 24 bits wide. "Zh=="
            // becomes 0x661000 and is refused for its leftover 0x1000, while "Zg==" becomes
            // 0x660000 and gives "f".
            std::optional<std::uint32_t> value = k < 4 - padding ? value_of(text[i + k]) : 0u;
            if (!value) return std::nullopt;
            group = (group << 6) | *value;
        }
        // Bits that padding drops must be zero, so every byte string has one text.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return std::nullopt;
        for (std::size_t k = 0; k < 3 - padding; ++k) {
            out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
        }
    }
    return out;
}

}  // namespace util
