/*
 * Tests names and relative paths as plain text, without touching the disk or keeping state.
 * CheckPath looks at the length and the bytes, then walks the path segment by segment;
 * CheckFilePath runs it first and then compares the last segment's extension with the list of the
 * package type. The first broken rule ends the check and gives the error text, a string literal
 * that outlives the call.
 */
#include "plugin/packages/package_path.h"

#include <algorithm>
#include <array>
#include <span>

#include "plugin/packages/ascii.h"

namespace Vantorel::Packages {

namespace {

constexpr std::size_t kMaxPathBytes = 120;
constexpr std::size_t kMaxSegments = 8;

// Entries are lower case, because CheckFilePath lowers the extension before it compares.
constexpr std::array<std::string_view, 22> kUiExtensions = {
    "html", "htm",  "css", "js",   "mjs",  "json", "svg",  "png", "jpg", "jpeg", "webp",
    "gif",  "ico",  "woff", "woff2", "ttf", "otf", "txt", "mp3", "ogg", "wav",  "webm"};
constexpr std::array<std::string_view, 3> kScriptExtensions = {"lua", "json", "txt"};
constexpr std::array<std::string_view, 5> kDataExtensions = {"json", "txt", "csv", "bin", "dat"};

constexpr std::array<std::string_view, 22> kDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool IsPathByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '/' || c == '_';
}

// Windows reserves these names whatever extension follows, so the text up to the first dot is
// compared: "con.tar.gz" gives "CON" and is refused, "com10.txt" gives "COM10" and passes.
bool IsDeviceName(std::string_view segment) {
  std::string stem(segment.substr(0, segment.find('.')));
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return std::find(kDeviceNames.begin(), kDeviceNames.end(), stem) != kDeviceNames.end();
}

std::optional<std::string_view> CheckSegment(std::string_view segment) {
  if (segment.empty()) return "empty segment";
  // A leading dot covers "." and ".."; a trailing one is refused because Windows drops it, so that
  // "a." and "a" would name the same file.
  if (segment.front() == '.' || segment.back() == '.') return "segment starts or ends with a dot";
  if (IsDeviceName(segment)) return "reserved device name";
  return std::nullopt;
}

std::span<const std::string_view> ExtensionsOf(PackageType type) {
  switch (type) {
    case PackageType::Ui: return kUiExtensions;
    case PackageType::Script: return kScriptExtensions;
    case PackageType::Data: return kDataExtensions;
  }
  // A value outside the enumeration ends up here; the empty list refuses every extension.
  return {};
}

}  // namespace

bool IsPackageType(std::uint8_t value) { return value >= 1 && value <= 3; }

bool IsPackageName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  if (name.front() == '-' || name.front() == '_') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<std::string_view> CheckPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes) return "path length";
  if (!std::all_of(path.begin(), path.end(), IsPathByte)) return "forbidden character";
  std::size_t segments = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    if (++segments > kMaxSegments) return "path depth";
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    // For "a/" the second pass starts at the end of the text and finds an empty segment, so a
    // trailing slash is an error.
    if (auto error = CheckSegment(path.substr(start, end - start))) return error;
    if (slash == std::string_view::npos) return std::nullopt;
    start = slash + 1;
  }
}

std::optional<std::string_view> CheckFilePath(std::string_view path, PackageType type) {
  if (auto error = CheckPath(path)) return error;
  const std::size_t slash = path.rfind('/');
  const std::string_view fileName = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Searched in the file name alone, so the dot in "v1.0/README" does not count.
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return "no extension";
  const std::string extension = ToLowerAscii(fileName.substr(dot + 1));
  const auto allowed = ExtensionsOf(type);
  if (std::find(allowed.begin(), allowed.end(), extension) == allowed.end()) {
    return "extension is not allowed for this package type";
  }
  return std::nullopt;
}

}  // namespace Vantorel::Packages
