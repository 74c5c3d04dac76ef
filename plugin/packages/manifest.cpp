/*
 * Turns manifest text into a Manifest and back. ParseManifest runs CheckText, SplitLines,
 * ParseHeader and ParseFiles in that order, because each relies on what the earlier ones
 * established. The lines are views into the caller's text, which must stay alive until parsing
 * ends. Finally WriteManifest writes the result again, and it must equal the input byte for byte.
 * The first failure stops the parse and leaves its reason in `error`.
 */
#include "plugin/packages/manifest.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "plugin/packages/ascii.h"

namespace Vantorel::Packages {

namespace {

constexpr std::string_view kFormatWord = "vantorel-package";
constexpr std::size_t kHeaderLines = 5;
// Five header lines and up to 4096 file lines, 4101 in all.
constexpr std::size_t kMaxLines = kHeaderLines + 4096;
constexpr std::uint64_t kMax32 = 4294967295u;

std::string_view TypeWord(PackageType type) {
  switch (type) {
    case PackageType::Ui: return "ui";
    case PackageType::Script: return "script";
    case PackageType::Data: return "data";
  }
  return "";
}

// Compares against TypeWord, so both directions share one spelling. A new type has to be added to
// this list as well as to the switch.
bool TypeFromWord(std::string_view word, PackageType& type) {
  for (PackageType candidate : {PackageType::Ui, PackageType::Script, PackageType::Data}) {
    if (word == TypeWord(candidate)) {
      type = candidate;
      return true;
    }
  }
  return false;
}

// The value of a header line "<key> <value>", or none when the line has another key.
bool HeaderValue(std::string_view line, std::string_view key, std::string_view& value) {
  // The space right after the key keeps "names x" from matching "name". The value may come out
  // empty, as for "name " with nothing behind it; the callers check it.
  if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ' ') return false;
  value = line.substr(key.size() + 1);
  return true;
}

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::uint8_t HexPair(char high, char low) {
  // Works only for digits that passed IsLowerHexDigit. In ASCII '9' sorts before 'a', so one
  // comparison separates the two ranges: "a3" gives 10 * 16 + 3 = 163.
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  return static_cast<std::uint8_t>(value(high) * 16 + value(low));
}

// Splits at each line feed; false when the count leaves 5..4101. The text ends with a line feed.
bool SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
  // Relies on CheckText having required a final line feed. Without it `find` would return npos,
  // `end + 1` would wrap to 0, and the loop would start over from the beginning until it hit the
  // line limit.
  std::size_t start = 0;
  while (start < text.size()) {
    if (lines.size() == kMaxLines) return false;
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines.size() >= kHeaderLines;
}

bool CheckText(std::string_view text, std::string& error) {
  if (text.empty() || text.size() > kMaxManifestBytes) {
    error = "manifest size";
    return false;
  }
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    // Carriage returns and tabs are refused too, so text with CRLF line ends fails here.
    return c == '\n' || (c >= 0x20 && c <= 0x7E);
  });
  if (!printable) {
    error = "manifest has a forbidden byte";
    return false;
  }
  if (text.back() != '\n') {
    error = "manifest does not end with a newline";
    return false;
  }
  return true;
}

bool ParseHeader(const std::vector<std::string_view>& lines, Manifest& out, std::string& error) {
  std::string_view value;
  std::uint64_t number = 0;
  if (!HeaderValue(lines[0], kFormatWord, value) || !ParseDecimal(value, kMax32, number) ||
      number != 1) {
    error = "unsupported manifest format";
    return false;
  }
  if (!HeaderValue(lines[1], "name", value) || !IsPackageName(value)) {
    error = "invalid package name";
    return false;
  }
  out.name = value;
  if (!HeaderValue(lines[2], "version", value) || !ParseDecimal(value, kMax32, number)) {
    error = "invalid version";
    return false;
  }
  out.version = static_cast<std::uint32_t>(number);
  if (!HeaderValue(lines[3], "type", value) || !TypeFromWord(value, out.type)) {
    error = "invalid package type";
    return false;
  }
  if (!HeaderValue(lines[4], "api", value) || !ParseDecimal(value, kMax32, number)) {
    error = "invalid api";
    return false;
  }
  out.api = static_cast<std::uint32_t>(number);
  return true;
}

// One "file <digest> <size> <path>" line into `file`.
bool ParseFileLine(std::string_view line, PackageType type, ManifestFile& file,
                   std::string& error) {
  std::string_view rest;
  // The first space at index 64 means the digest has exactly 64 characters, and the second search
  // makes sure a size and a path follow.
  if (!HeaderValue(line, "file", rest) || rest.find(' ') != 64 ||
      rest.find(' ', 65) == std::string_view::npos) {
    error = "invalid file line";
    return false;
  }
  const std::string_view hex = rest.substr(0, 64);
  if (!std::all_of(hex.begin(), hex.end(), IsLowerHexDigit)) {
    error = "invalid file hash";
    return false;
  }
  for (std::size_t i = 0; i < file.sha256.size(); ++i) {
    file.sha256[i] = HexPair(hex[2 * i], hex[2 * i + 1]);
  }
  const std::size_t pathStart = rest.find(' ', 65) + 1;
  // The size lies between the two spaces. For a size of "120" the second space is at 68, so
  // pathStart is 69 and the length is 69 - 1 - 65 = 3.
  if (!ParseDecimal(rest.substr(65, pathStart - 1 - 65), kMaxFileBytes, file.size)) {
    error = "invalid file size";
    return false;
  }
  // Takes everything after the second space, so further spaces become part of the path and are
  // left to CheckFilePath.
  file.path = rest.substr(pathStart);
  if (auto pathError = CheckFilePath(file.path, type)) {
    error = "file '" + file.path + "': " + std::string(*pathError);
    return false;
  }
  return true;
}

// Paths that differ only in letter case are one path on the systems the cache lives on, and no
// path may name a file and a folder at once.
class PathSets {
 public:
  explicit PathSets(std::size_t files) { files_.reserve(files); }

  bool AddFile(std::string_view path) {
    std::string lower = ToLowerAscii(path);
    // Records every parent folder: "ui/img/x.png" adds "ui" and "ui/img".
    for (std::size_t slash = lower.find('/'); slash != std::string::npos;
         slash = lower.find('/', slash + 1)) {
      folders_.insert(lower.substr(0, slash));
    }
    // False when the lower-cased path was already there.
    return files_.insert(std::move(lower)).second;
  }

  // The first lower-cased file path, in byte order, that is also a folder.
  const std::string* FileThatIsAFolder() const {
    const std::string* first = nullptr;
    for (const std::string& file : files_) {
      // An unordered_set has no fixed order, so the smallest clash is picked to give the same
      // error for the same manifest.
      if (folders_.contains(file) && (first == nullptr || file < *first)) first = &file;
    }
    return first;
  }

 private:
  std::unordered_set<std::string> files_;
  std::set<std::string> folders_;
};

bool ParseFiles(const std::vector<std::string_view>& lines, Manifest& out, std::string& error) {
  out.files.reserve(lines.size() - kHeaderLines);
  PathSets seen(lines.size() - kHeaderLines);
  for (std::size_t i = kHeaderLines; i < lines.size(); ++i) {
    ManifestFile file;
    if (!ParseFileLine(lines[i], out.type, file, error)) return false;
    // Requires strictly rising paths, so an exact repeat already fails here. FindFile's binary
    // search depends on this order.
    if (!out.files.empty() && !(out.files.back().path < file.path)) {
      error = "file '" + file.path + "': files are not sorted";
      return false;
    }
    // Catches what the sort check lets through: "A.txt" and "a.txt" are in order but become the
    // same lower-cased path.
    if (!seen.AddFile(file.path)) {
      error = "file '" + file.path + "': duplicate path";
      return false;
    }
    out.totalSize += file.size;
    // Checked after each addition, so the sum stops at the first file that passes the limit.
    if (out.totalSize > kMaxPackageBytes) {
      error = "package is too large";
      return false;
    }
    out.files.push_back(std::move(file));
  }
  // Has to wait until all files are added, since "a" sorts before "a/b" and the folder is not
  // known yet when the file is seen.
  if (const std::string* clash = seen.FileThatIsAFolder()) {
    error = "path '" + *clash + "' is both a file and a directory";
    return false;
  }
  return true;
}

}  // namespace

// Matches the exact case of the path; null when there is no such file. The pointer refers into
// `files` and is valid only while that vector is unchanged.
const ManifestFile* Manifest::FindFile(std::string_view path) const {
  auto it = std::lower_bound(files.begin(), files.end(), path,
                             [](const ManifestFile& file, std::string_view p) { return file.path < p; });
  if (it == files.end() || it->path != path) return nullptr;
  return &*it;
}

bool ParseManifest(std::string_view text, Manifest& out, std::string& error) {
  // Clears results of an earlier parse. After a failure `out` can still hold the fields read
  // before the error, so use it only when the result is true.
  out = Manifest{};
  if (!CheckText(text, error)) return false;
  std::vector<std::string_view> lines;
  if (!SplitLines(text, lines)) {
    error = "manifest line count";
    return false;
  }
  if (!ParseHeader(lines, out, error) || !ParseFiles(lines, out, error)) return false;
  // Refuses text that parses but is spelled differently from what WriteManifest produces. A change
  // to the written format must therefore be made in the parser too, or every manifest fails here.
  if (WriteManifest(out) != text) {
    error = "manifest is not in canonical form";
    return false;
  }
  return true;
}

// Writes the fields as they are, without checking them, and keeps the given file order. The header
// lines must match the order ParseHeader reads.
std::string WriteManifest(const Manifest& manifest) {
  std::string text;
  // Only a starting capacity; longer paths make the string grow.
  text.reserve(96 + manifest.files.size() * 96);
  text.append(kFormatWord).append(" 1\n");
  text.append("name ").append(manifest.name).push_back('\n');
  text.append("version ").append(std::to_string(manifest.version)).push_back('\n');
  text.append("type ").append(TypeWord(manifest.type)).push_back('\n');
  text.append("api ").append(std::to_string(manifest.api)).push_back('\n');
  for (const ManifestFile& file : manifest.files) {
    text.append("file ").append(ToHex(file.sha256)).push_back(' ');
    text.append(std::to_string(file.size)).push_back(' ');
    text.append(file.path).push_back('\n');
  }
  return text;
}

}  // namespace Vantorel::Packages
