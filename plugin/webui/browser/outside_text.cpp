#include "plugin/webui/browser/outside_text.h"

#include <cstdio>

namespace WebUI {
namespace {

// Moves a cut back over continuation bytes, so the character it fell into is left out whole.
size_t CharacterBoundary(std::string_view text, size_t cut) {
    if (cut >= text.size()) return text.size();
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

std::string OutsideText(std::string_view text, size_t limit) {
    text = text.substr(0, CharacterBoundary(text, limit));
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace WebUI
