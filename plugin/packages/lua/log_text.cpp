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

// A name in a traceback can hold a line feed of the script's choosing; Lua's own breaks are
// followed by the header or by a tab.
bool IsTracebackBreak(std::string_view text, size_t at) {
    const std::string_view rest = text.substr(at + 1);
    return rest.starts_with('\t') || rest.starts_with("stack traceback:");
}

bool KeepsLineFeed(std::string_view text, size_t at, LineFeeds lineFeeds) {
    switch (lineFeeds) {
        case LineFeeds::Drop: return false;
        case LineFeeds::Keep: return true;
        case LineFeeds::Traceback: return IsTracebackBreak(text, at);
    }
    return false;
}

}  // namespace

std::string CleanLogText(std::string_view text, size_t limit, LineFeeds lineFeeds) {
    std::string out(CutAtCharacter(text, limit));
    const bool clean = IsCleanUtf8(out);
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' && KeepsLineFeed(out, i, lineFeeds)) continue;
        if (byte < 32 || byte == 127) {
            c = ' ';
        } else if (byte >= 128 && !clean) {
            c = '?';
        }
    }
    return out;
}

}  // namespace Vantorel::Scripting
