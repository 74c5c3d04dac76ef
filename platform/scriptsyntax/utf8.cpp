/*
 * Converts between UTF-8 bytes and code points. DecodeUtf8 and AppendUtf8 refuse the same values,
 * and FirstInvalidUtf8 finds a bad offset by decoding one sequence after another.
 */
#include "platform/scriptsyntax/utf8.h"

namespace Reds {

// The offset must lie inside the text, since the lead byte is read without a check.
std::optional<CodePoint> DecodeUtf8(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return CodePoint{lead, 1};
    // A length of 0 marks a byte that cannot start a sequence: a continuation byte, or C0 and C1,
    // which could only begin overlong forms.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return std::nullopt;
    // Keeps the payload bits of the lead byte: for length 3 the mask is 0x0F.
    uint32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuationByte(byte(at + i))) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The smallest value per length catches overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return CodePoint{value, length};
}

bool AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return true;
}

std::optional<size_t> FirstInvalidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        auto point = DecodeUtf8(text, at);
        if (!point) return at;
        at += point->length;
    }
    return std::nullopt;
}

}  // namespace Reds
