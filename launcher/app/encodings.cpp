/*
 * Escapes text byte by byte without decoding it, so malformed UTF-8 is accepted too. url_encode
 * asks stays_in_url which bytes may remain, and ps_quote asks quote_length_at whether a quote
 * starts at its position and how many bytes it takes.
 */
#include "launcher/app/encodings.h"

namespace util {
namespace {

bool stays_in_url(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    return std::string_view("-_.!~*'()").find(char(byte)) != std::string_view::npos;
}

// The ASCII quote and U+2018 to U+201B, which PowerShell also ends a literal with.
std::size_t quote_length_at(std::string_view text, std::size_t pos) {
    if (text[pos] == '\'') {
        return 1;
    }
    // A sequence cut off by the end of the text gives 0. E2 80 99 gives 3, while the double quote
    // E2 80 9C gives 0.
    bool typographic = text.substr(pos, 2) == "\xE2\x80" && pos + 2 < text.size() &&
                       static_cast<unsigned char>(text[pos + 2]) >= 0x98 &&
                       static_cast<unsigned char>(text[pos + 2]) <= 0x9B;
    return typographic ? 3 : 0;
}

}  // namespace

std::string url_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, because a negative char would index outside kHex; 0xD0 splits into 13 and 0
        // and is written as %D0.
        auto byte = static_cast<unsigned char>(c);
        if (stays_in_url(byte)) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

std::string ps_quote(std::string_view text) {
    std::string out = "'";
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t quote = quote_length_at(text, pos);
        if (quote > 0) {
            out.append(text.substr(pos, quote)).append(text.substr(pos, quote));
            pos += quote;
            continue;
        }
        out += text[pos++];
    }
    out += '\'';
    return out;
}

}  // namespace util
