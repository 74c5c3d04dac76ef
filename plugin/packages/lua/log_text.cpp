#include "plugin/packages/lua/log_text.h"

#include "plugin/packages/lua/clean_utf8.h"

namespace Vantorel::Scripting {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string_view CutAtCharacter(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t cut = limit;
    while (cut > 0 && IsContinuation(text[cut])) --cut;
    return text.substr(0, cut);
}

}  // namespace

std::string CleanLogText(std::string_view text, size_t limit, bool keepLineFeeds) {
    std::string out(CutAtCharacter(text, limit));
    const bool clean = IsCleanUtf8(out);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' && keepLineFeeds) continue;
        if (byte < 32 || byte == 127) {
            c = ' ';
        } else if (byte >= 128 && !clean) {
            c = '?';
        }
    }
    return out;
}

}  // namespace Vantorel::Scripting
