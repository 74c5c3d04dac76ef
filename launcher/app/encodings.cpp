#include "launcher/app/encodings.h"

#include <array>

#include "launcher/app/utf8.h"

namespace util {
namespace {

bool stays_in_url(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    return std::string_view("-_.!~*'()").find(char(byte)) != std::string_view::npos;
}

bool is_powershell_single_quote(char32_t code_point) {
    return code_point == U'\'' || (code_point >= 0x2018 && code_point <= 0x201B);
}

}  // namespace

std::string url_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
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
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        char32_t code_point = next_code_point(text, pos);
        std::string_view original = text.substr(start, pos - start);
        out += original;
        if (is_powershell_single_quote(code_point)) {
            out += original;
        }
    }
    out += '\'';
    return out;
}

}  // namespace util
