/*
 * Decodes UTF-8 one code point at a time and encodes code points back; utf8_lossy chains the two
 * over a whole text. describe_lead sorts the first byte and sets the limits for the second, and
 * next_code_point then consumes continuation bytes for as long as they fit.
 */
#include "launcher/app/utf8.h"

namespace util {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

struct LeadByte {
    int continuation_count;
    char32_t initial_bits;
    // Range of the first continuation byte; it excludes overlong forms, surrogates and values
    // above U+10FFFF.
    unsigned char second_min;
    unsigned char second_max;
};

// Fills `lead` only when it returns true. 80..BF are continuations, C0 and C1 could only start
// overlong forms, and F5 and up would exceed U+10FFFF, so none of them is a lead.
bool describe_lead(unsigned char byte, LeadByte& lead) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead = {1, char32_t(byte & 0x1F), 0x80, 0xBF};
        return true;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        // E0 A0 80 is U+0800, the first value that needs three bytes; ED 9F BF is U+D7FF, the last
        // before the surrogates.
        unsigned char min = byte == 0xE0 ? 0xA0 : 0x80;
        unsigned char max = byte == 0xED ? 0x9F : 0xBF;
        lead = {2, char32_t(byte & 0x0F), min, max};
        return true;
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        unsigned char min = byte == 0xF0 ? 0x90 : 0x80;
        unsigned char max = byte == 0xF4 ? 0x8F : 0xBF;
        lead = {3, char32_t(byte & 0x07), min, max};
        return true;
    }
    return false;
}

}  // namespace

char32_t next_code_point(std::string_view text, std::size_t& pos) {
    // The position moves on before any check, so even a bad byte is consumed and utf8_lossy's loop
    // ends.
    auto byte = static_cast<unsigned char>(text[pos++]);
    if (byte < 0x80) {
        return byte;
    }
    LeadByte lead;
    if (!describe_lead(byte, lead)) {
        return kReplacementCharacter;
    }
    char32_t code_point = lead.initial_bits;
    for (int i = 0; i < lead.continuation_count; ++i) {
        if (pos >= text.size()) {
            return kReplacementCharacter;
        }
        auto next = static_cast<unsigned char>(text[pos]);
        bool in_range = i == 0 ? (next >= lead.second_min && next <= lead.second_max)
                               : is_continuation(next);
        // The byte that does not fit stays unread and starts the next call: E2 82 41 gives U+FFFD,
        // then "A".
        if (!in_range) {
            return kReplacementCharacter;
        }
        // Each continuation adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code_point = (code_point << 6) | (next & 0x3F);
        ++pos;
    }
    return code_point;
}

// Expects a code point up to U+10FFFF that is no surrogate, which is what next_code_point returns;
// the value is not checked here.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += char(code_point);
    } else if (code_point < 0x800) {
        out += char(0xC0 | (code_point >> 6));
        out += char(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += char(0xE0 | (code_point >> 12));
        out += char(0x80 | ((code_point >> 6) & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    } else {
        out += char(0xF0 | (code_point >> 18));
        out += char(0x80 | ((code_point >> 12) & 0x3F));
        out += char(0x80 | ((code_point >> 6) & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    }
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    // Only a starting size: a single bad byte grows into the three bytes of U+FFFD.
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        append_utf8(out, next_code_point(bytes, pos));
    }
    return out;
}

}  // namespace util
