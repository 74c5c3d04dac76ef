/*
 * Converts between UTF-8 and UTF-16 by way of single code points. Widen decodes one code point at
 * a time and splits those above 0xFFFF into surrogate pairs; Narrow joins the pairs again and
 * encodes the result. Neither direction reports an error: a bad sequence yields U+FFFD and the
 * scan goes on behind it.
 */
#include "platform/win/text.h"

#include <cstdint>

namespace Win {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and moves past it.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
    uint8_t lead = byte(i++);
    if (lead < 0x80) return lead;
    // The number of continuation bytes the lead byte announces; -1 marks a continuation byte (0x80
    // to 0xBF) standing where a lead belongs.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4) return kReplacement;
    // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes.
    char32_t code = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so it is decoded afresh: C3 followed
        // by "a" gives U+FFFD and then "a".
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        code = (code << 6) | (byte(i++) & 0x3F);
    }
    // The smallest code that needs each length. C0 AF decodes to 0x2F, which is below 0x80 and
    // therefore overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    bool overlong = code < kSmallest[extra];
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return (overlong || surrogate || code > 0x10FFFF) ? kReplacement : code;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::u16string Widen(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, as no byte sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t code = DecodeUtf8(utf8, i);
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
            continue;
        }
        // For U+1F600 this leaves 0xF600; its upper ten bits (0x3D) give 0xD83D and its lower ten
        // (0x200) give 0xDE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
    return out;
}

std::string Narrow(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // The increment also consumes the low half, so that the loop does not see it again as
            // a lone surrogate.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00));
            continue;
        }
        AppendUtf8(out, (high || low) ? kReplacement : unit);
    }
    return out;
}

}  // namespace Win
