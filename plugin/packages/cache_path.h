#pragma once
// Paths of the cache: joining package-relative paths, the long-path form that lifts the system's
// short path limit, the path length rule, and links below the cache root.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Vantorel::Packages {

// The root followed by each '/'-separated segment of a relative path that passed CheckPath.
// Segments are appended, never resolved, so none can replace the root.
std::filesystem::path JoinPath(const std::filesystem::path& root, std::string_view relative);

// A Windows path in the form that is not bound to the 260-character limit: "C:\x" becomes
// "\\?\C:\x" and "\\server\share" becomes "\\?\UNC\server\share". Other texts stay as they are.
std::u16string LongPathForm(std::u16string_view windowsPath);

// The cache root as the cache uses it: absolute, and in the long-path form where paths are
// Windows paths.
std::filesystem::path CacheRootPath(const std::filesystem::path& folder);

// The length of a path in UTF-16 units.
std::size_t Utf16Length(const std::filesystem::path& path);

// Room for a separator, a 120-byte package path and ".part" below a partial folder.
inline constexpr std::size_t kPartialPathReserve = 126;

// True when every path a download writes below `partialFolder` stays within `limit` units.
bool FitsCachePathLimit(const std::filesystem::path& partialFolder, std::uint64_t limit);

// True when a path component below `root`, up to and including `target`, is a link.
bool HasLinkBelow(const std::filesystem::path& root, const std::filesystem::path& target);

// Removes the links (only the links) among the components below `root` up to `target`, so that
// nothing written there can land outside the cache.
void RemoveLinksBelow(const std::filesystem::path& root, const std::filesystem::path& target);

}  // namespace Vantorel::Packages
