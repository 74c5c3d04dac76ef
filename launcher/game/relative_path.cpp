/*
 * Checks path texts that come from outside and splits accepted ones into components. A text is
 * taken as a whole or refused as a whole: separators are unified, but a bad component is never
 * repaired or resolved.
 */
#include "launcher/game/relative_path.h"

#include <algorithm>

namespace projection {
namespace {

// The parameter is unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as
// control characters.
bool refused_in_names(unsigned char c) {
    return c < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

// The part must not be empty, since back() needs a character; the caller skips empty parts first.
bool acceptable_component(std::string_view part) {
    if (part == "." || part == "..") {
        return false;
    }
    if (part.back() == '.' || part.back() == ' ') {
        return false;
    }
    for (unsigned char c : part) {
        if (refused_in_names(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> contained_relative_path(std::string_view text) {
    // Has to come before the loop, which drops empty components and would turn "/etc/passwd" into
    // "etc\passwd".
    if (text.empty() || text.front() == '\\' || text.front() == '/') {
        return std::nullopt;
    }
    std::string joined;
    std::size_t start = 0;
    // With "a\" the second pass starts at the text's end, finds an empty part and moves start past
    // the size, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        if (!acceptable_component(part)) {
            return std::nullopt;
        }
        if (!joined.empty()) {
            joined += '\\';
        }
        joined += part;
    }
    if (joined.empty()) {
        return std::nullopt;
    }
    return joined;
}

std::vector<std::string_view> components(std::string_view relative) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        // find gives npos after the last backslash; min turns that into the text's end.
        std::size_t end = std::min(relative.find('\\', start), relative.size());
        if (end > start) {
            parts.push_back(relative.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace projection
