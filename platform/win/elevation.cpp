/*
 * Decides from two environment variables whether this process may change a path. Both are read
 * anew on each call, so a change to them takes effect at once.
 */
#include "platform/win/elevation.h"

#include <optional>
#include <string>

#include "platform/win/ascii.h"
#include "platform/win/environment.h"
#include "platform/win/paths.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

// Normalizing works on the text alone, so the path need not exist. A path without a host form
// gives an empty text, which matches no folder.
std::string FoldedHostText(std::string_view windowsPath) {
    std::optional<fs::path> host = ToHostPath(windowsPath);
    if (!host) return "";
    std::string text = host->lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    for (char& c : text) c = AsciiLower(c);
    return text;
}

// The character after the prefix must be a slash: "/c/program files (x86)" starts with "/c/program
// files" but is not below it.
bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    if (folder.empty() || !path.starts_with(folder)) return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

}  // namespace

bool IsProcessElevated() { return GetEnvironmentVariable(kElevatedVariable) == "1"; }

DWORD ProtectedFolderVeto(std::string_view path) {
    std::optional<std::string> list = GetEnvironmentVariable(kProtectedFoldersVariable);
    if (!list || list->empty() || IsProcessElevated()) return ERROR_SUCCESS;
    std::string target = FoldedHostText(path);
    std::string_view rest = *list;
    while (!rest.empty()) {
        size_t separator = rest.find(';');
        std::string_view folder = rest.substr(0, separator);
        // An empty rest ends the loop after the last entry.
        rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
        if (!folder.empty() && IsAtOrBelow(target, FoldedHostText(folder))) return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

}  // namespace Win
