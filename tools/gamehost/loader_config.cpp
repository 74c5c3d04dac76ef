/*
 * Finds the list of skipped plug-in folders by scanning the text directly, then splits it at
 * commas and cleans each entry.
 */
#include "tools/gamehost/loader_config.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace GameHost {
namespace {

std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The size check keeps a lone quote as it is, since that one character would count as both front
// and back.
std::string Unquoted(std::string entry) {
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') return entry.substr(1, entry.size() - 2);
    return entry;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The inside of the first line that reads, white space aside, "ignored = [...]".
std::optional<std::string> FirstIgnoredList(std::string_view text) {
    // A list that is never closed does not match, and the search goes on with the next line.
    for (size_t line = 0; line < text.size(); line = text.find('\n', line) + 1) {
        size_t at = line;
        auto skipSpace = [&] {
            while (at < text.size() && IsSpace(text[at])) ++at;
        };
        auto take = [&](std::string_view word) {
            if (text.substr(at, word.size()) != word) return false;
            at += word.size();
            return true;
        };
        skipSpace();
        if (take("ignored") && (skipSpace(), take("=")) && (skipSpace(), take("["))) {
            // The closing bracket is looked for in the whole remaining text, so a list may run
            // over several lines.
            size_t end = text.find(']', at);
            if (end != std::string_view::npos) return std::string(text.substr(at, end - at));
        }
        // Without this break, the loop's step would add 1 to npos, wrap to 0 and start over for
        // ever.
        if (text.find('\n', line) == std::string_view::npos) break;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> IgnoredPluginFolders(const std::filesystem::path& gameDir) {
    std::ifstream file(gameDir / "red4ext" / "config.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> folders;
    std::optional<std::string> list = FirstIgnoredList(text);
    if (!list) return folders;
    std::istringstream entries(*list);
    for (std::string entry; std::getline(entries, entry, ',');) {
        // Trimming comes first so that the quotes are at the ends; spaces inside them stay part of
        // the name.
        std::string name = Unquoted(Trimmed(entry));
        if (!name.empty()) folders.push_back(name);
    }
    return folders;
}

}  // namespace GameHost
