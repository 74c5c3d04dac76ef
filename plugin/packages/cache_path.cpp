/*
 * Builds the paths of the cache, measures them, and finds or removes links inside it. Paths are
 * compared and joined as text; only CacheRootPath and the link functions ask the file system. Both
 * link functions share one walk from the root down to the target, which never visits the root
 * itself.
 */
#include "plugin/packages/cache_path.h"

#include <type_traits>

#include "plugin/packages/durable_write.h"

namespace Vantorel::Packages {

namespace fs = std::filesystem;

namespace {

constexpr bool kWindowsPaths = fs::path::preferred_separator == '\\';

// Each component of `target` below `root`, from the top; nothing when target is not below root.
template <typename Visit>
void ForEachComponentBelow(const fs::path& root, const fs::path& target, Visit visit) {
  // Works on the text alone: root "/r" and target "/r/a/b" give "a/b", so the visits are "/r/a"
  // and then "/r/a/b". A result starting with ".." lies outside the root.
  const fs::path relative = target.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return;
  fs::path current = root;
  for (const fs::path& part : relative) {
    // A target equal to the root gives ".", which leaves nothing to visit.
    if (part.empty() || part == ".") continue;
    current /= part;
    if (!visit(current)) return;
  }
}

// symlink_status looks at the link itself instead of following it. A path that does not exist
// counts as no link.
bool IsLink(const fs::path& path) {
  std::error_code ignored;
  return fs::is_symlink(fs::symlink_status(path, ignored));
}

}  // namespace

fs::path JoinPath(const fs::path& root, std::string_view relative) {
  fs::path::string_type joined = root.native();
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) slash = relative.size();
    // A root that already ends in a separator gets no second one.
    if (joined.empty() || (joined.back() != '/' && joined.back() != fs::path::preferred_separator)) {
      joined.push_back(fs::path::preferred_separator);
    }
    // Package paths are ASCII, so each byte is one character on every system.
    for (char c : relative.substr(start, slash - start)) joined.push_back(static_cast<fs::path::value_type>(c));
    start = slash + 1;
  }
  return fs::path(std::move(joined));
}

std::u16string LongPathForm(std::u16string_view path) {
  // Must come before the next test, since this prefix also starts with two backslashes and would
  // be taken for a server path.
  if (path.starts_with(u"\\\\?\\")) return std::u16string(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + std::u16string(path.substr(2));
  const bool drivePath = path.size() >= 3 && path[1] == u':' && path[2] == u'\\';
  if (drivePath) return u"\\\\?\\" + std::u16string(path);
  return std::u16string(path);
}

fs::path CacheRootPath(const fs::path& folder) {
  std::error_code ignored;
  fs::path absolute = fs::absolute(folder, ignored);
  if (absolute.empty()) absolute = folder;
  if constexpr (kWindowsPaths) {
    // Normalised first, because this turns '/' into the backslash that LongPathForm looks for, and
    // because Windows does not resolve "." or ".." behind the long-path prefix.
    return fs::path(LongPathForm(absolute.lexically_normal().u16string()));
  }
  return absolute.lexically_normal();
}

std::size_t Utf16Length(const fs::path& path) {
  if constexpr (std::is_same_v<fs::path::value_type, wchar_t> && sizeof(wchar_t) == 2) {
    return path.native().size();
  }
  // UTF-8: every lead byte starts one unit, a four-byte sequence needs two.
  std::size_t units = 0;
  // Continuation bytes (10xxxxxx) add nothing. F0 9F 98 80 counts its lead byte twice, giving the
  // 2 units of a surrogate pair.
  for (auto c : path.native()) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

bool FitsCachePathLimit(const fs::path& partialFolder, std::uint64_t limit) {
  return Utf16Length(partialFolder) + kPartialPathReserve <= limit;
}

bool HasLinkBelow(const fs::path& root, const fs::path& target) {
  bool found = false;
  ForEachComponentBelow(root, target, [&](const fs::path& component) {
    found = IsLink(component);
    return !found;
  });
  return found;
}

void RemoveLinksBelow(const fs::path& root, const fs::path& target) {
  // Going from the top matters: a deeper component would otherwise be looked up through a link
  // above it. The walk goes on after a removal, so every component is checked.
  ForEachComponentBelow(root, target, [](const fs::path& component) {
    if (IsLink(component)) RemoveTree(component);
    return true;
  });
}

}  // namespace Vantorel::Packages
