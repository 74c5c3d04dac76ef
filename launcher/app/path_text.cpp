/*
 * Rewrites Windows paths by cutting and joining text. Normalising runs in stages: slashes are
 * turned, a drive or share prefix is split off, the remaining parts are resolved on a stack, and
 * the pieces are put together again. join_normalized and absolute_path prepare their input and end
 * in normalize_path, while parent_dir and file_name just cut the text they get. The views handed
 * between the stages point into a string local to normalize_path, so they must not outlive that
 * call.
 */
#include "launcher/app/path_text.h"

#include <algorithm>
#include <vector>

#include "platform/win/known_folders.h"
#include "platform/win/text.h"

namespace util {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string with_backslashes(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

struct SplitPath {
    std::string prefix;  // "\\server\share", "\\?\C:", "C:" or empty
    std::string_view rest;
    bool rooted = false;
};

SplitPath split_prefix(std::string_view text) {
    if (text.starts_with("\\\\")) {
        std::string_view after = text.substr(2);
        std::size_t first = after.find('\\');
        if (first == std::string_view::npos) {
            // With no share after the server there is no prefix: "\\server" is read as a rooted
            // path with one part and normalises to "\server".
            return {"", text, true};
        }
        std::size_t second = after.find('\\', first + 1);
        std::string_view rest = second == std::string_view::npos ? "" : after.substr(second + 1);
        // Without a second backslash the whole text is prefix and rest is empty; being rooted,
        // "\\server\share" then comes out with a backslash at its end.
        return {std::string("\\\\") + std::string(after.substr(0, second)), rest, true};
    }
    if (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') {
        std::string_view rest = text.substr(2);
        // "c:x" has a drive but is not rooted, so a leading ".." in it survives.
        return {std::string(text.substr(0, 2)), rest, rest.starts_with('\\')};
    }
    return {"", text, text.starts_with('\\')};
}

std::vector<std::string_view> resolve_components(std::string_view rest, bool rooted) {
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    // The "<=" lets an empty rest pass once; the last part sets start to size + 1, which ends the
    // loop.
    while (start <= rest.size()) {
        std::size_t end = std::min(rest.find('\\', start), rest.size());
        std::string_view part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        // ".." removes the last kept name. With none left it is kept on an unrooted path
        // ("..\a\..\.." gives "..\..") and dropped on a rooted one ("C:\a\..\..\b" gives "C:\b").
        if (part != "..") {
            kept.push_back(part);
        } else if (!kept.empty() && kept.back() != "..") {
            kept.pop_back();
        } else if (!rooted) {
            kept.push_back(part);
        }
    }
    return kept;
}

}  // namespace

std::string path_join(std::string_view base, std::string_view part) {
    std::string joined(base);
    if (!part.empty()) {
        joined += '\\';
        joined += part;
    }
    return joined;
}

std::string path_to_string(std::string_view system_text) {
    return Win::Narrow(Win::Widen(system_text));
}

std::string parent_dir(std::string_view text) {
    std::size_t last = text.rfind('\\');
    if (last == std::string_view::npos) {
        return ".";
    }
    if (last == 0) {
        return "\\";
    }
    // The backslash stays, because "C:" alone means the current folder of that drive.
    if (last == 2 && text[1] == ':') {
        return std::string(text.substr(0, 3));
    }
    return std::string(text.substr(0, last));
}

std::string file_name(std::string_view text) {
    std::size_t end = text.find_last_not_of("\\/");
    if (end == std::string_view::npos) {
        return "";
    }
    std::string_view trimmed = text.substr(0, end + 1);
    std::size_t last = trimmed.find_last_of("\\/");
    return std::string(last == std::string_view::npos ? trimmed : trimmed.substr(last + 1));
}

std::string normalize_path(std::string_view text) {
    std::string slashed = with_backslashes(text);
    SplitPath split = split_prefix(slashed);
    std::string joined;
    for (std::string_view part : resolve_components(split.rest, split.rooted)) {
        if (!joined.empty()) {
            joined += '\\';
        }
        joined += part;
    }
    if (split.rooted) {
        return split.prefix + "\\" + joined;
    }
    std::string result = split.prefix + joined;
    return result.empty() ? "." : result;
}

std::string join_normalized(std::string_view a, std::string_view b) {
    if (a.empty()) {
        return normalize_path(b);
    }
    if (b.empty()) {
        return normalize_path(a);
    }
    return normalize_path(path_join(a, b));
}

std::string absolute_path(std::string_view text) {
    std::string slashed = with_backslashes(text);
    bool absolute = slashed.starts_with("\\\\") ||
                    (slashed.size() >= 3 && slashed[1] == ':' && slashed[2] == '\\');
    if (absolute || slashed.empty()) {
        return normalize_path(slashed);
    }
    // If the system gives no full path, the text is normalised as it stands and may remain
    // relative.
    return normalize_path(Win::GetFullPathName(slashed).value_or(slashed));
}

}  // namespace util
