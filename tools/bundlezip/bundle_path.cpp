/*
 * Decides which paths may enter the bundle and in what order they stand; problems come back as
 * text that reads on after the quoted path, and an empty string means the path is fine.
 */
#include "tools/bundlezip/bundle_path.h"

namespace bundlezip {
namespace {

// Characters that Windows refuses in file names; the bundle lands in a Windows game folder.
constexpr std::string_view kForbidden = "\\<>:\"|?*";

std::string segment_problem(std::string_view segment) {
    if (segment.empty())
        return "has an empty folder name";
    if (segment == "." || segment == "..")
        return "has a \".\" or \"..\" part";
    return {};
}

}  // namespace

std::string path_problem(std::string_view path) {
    if (path.empty())
        return "is empty";
    if (path.front() == '/')
        return "is absolute";
    // Unsigned, because UTF-8 bytes above 0x7f could be negative as plain char and would then pass
    // for control characters.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f)
            return "has a control character";
        if (kForbidden.find(static_cast<char>(c)) != std::string_view::npos) {
            return "has a character that Windows refuses in file names";
        }
    }
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        // For the last part slash is npos, and substr clamps the huge length to the end of the
        // path. "a/" therefore still yields a final empty part and is refused.
        const std::string problem = segment_problem(path.substr(start, slash - start));
        if (!problem.empty())
            return problem;
        if (slash == std::string_view::npos)
            return {};
        start = slash + 1;
    }
}

std::string fold_case(std::string_view path) {
    std::string folded(path);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool bundle_path_less(std::string_view a, std::string_view b) {
    const std::string folded_a = fold_case(a);
    const std::string folded_b = fold_case(b);
    if (folded_a != folded_b)
        return folded_a < folded_b;
    return a < b;
}

}  // namespace bundlezip
