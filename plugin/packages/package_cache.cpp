/*
 * Keeps server packages on disk under one root folder and decides whether a folder there may be
 * used as a package. A download sits under partial, Install moves it into store by a rename, Touch
 * renews its folder time, and Prune uses those times through ListVersions to choose what goes. The
 * object holds just the root path, so floors and versions are read from disk at each call.
 * WriteFloor and Install first remove links below the root, so that their writes don't land
 * elsewhere.
 */
#include "plugin/packages/package_cache.h"

#include <algorithm>
#include <charconv>

#include "plugin/packages/cache_path.h"
#include "plugin/packages/digest.h"
#include "plugin/packages/durable_write.h"
#include "plugin/packages/file_read.h"
#include "plugin/packages/signature.h"

namespace Vantorel::Packages {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kServerFolderBytes = 64;
// The largest floor, 4294967295, has 10 digits. A longer file than this limit isn't read and
// counts as no floor.
constexpr std::uint64_t kFloorFileBytes = 16;

bool IsHash16(const std::string& name) {
  return name.size() == 16 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string FileError(const std::string& path, std::string_view what) {
  return "file '" + path + "'" + std::string(what);
}

// The check of one listed file in a package folder; the error text, or empty.
std::string CheckCachedFile(const fs::path& folder, const ManifestFile& file,
                            std::stop_token cancel) {
  const fs::path path = JoinPath(folder, file.path);
  std::error_code error;
  // symlink_status doesn't follow links, so a link in place of the file is not a regular file
  // here. HasLinkBelow covers the folders on the way, and either is reported as a missing file.
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::is_regular_file(status) || HasLinkBelow(folder, path)) {
    return FileError(file.path, " is missing");
  }
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size != file.size) return FileError(file.path, ": size differs from the manifest");
  if (!PackageCache::FileMatches(path, file, cancel)) {
    return FileError(file.path, ": hash differs from the manifest");
  }
  return {};
}

}  // namespace

PackageCache::PackageCache(fs::path root) : root_(std::move(root)) {}

std::string PackageCache::ServerFolderName(std::string_view serverId) {
  // Returning here also keeps the string non-empty for front() below.
  if (serverId.empty()) return "default";
  std::string folder(serverId.substr(0, kServerFolderBytes));
  for (char& c : folder) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!kept) c = '_';
  }
  // "." and ".." would name the floors folder itself or leave it.
  if (folder.front() == '.') folder.front() = '_';
  return folder;
}

fs::path PackageCache::FloorPath(std::string_view serverId, std::string_view name) const {
  return root_ / "floors" / ServerFolderName(serverId) / (std::string(name) + ".txt");
}

fs::path PackageCache::StoreFolder(std::string_view name, std::string_view hash16) const {
  return root_ / "store" / std::string(name) / std::string(hash16);
}

fs::path PackageCache::PartialPath(std::string_view name, std::string_view hash16) const {
  return root_ / "partial" / std::string(name) / std::string(hash16);
}

std::uint32_t PackageCache::ReadFloor(std::string_view serverId, std::string_view name) const {
  Bytes content;
  if (!ReadFileLimited(FloorPath(serverId, name), kFloorFileBytes, content)) return 0;
  std::uint64_t floor = 0;
  for (std::uint8_t byte : content) {
    if (byte < '0' || byte > '9') break;
    // Clamped at each digit, so the next step is at most 42949672959 and can't overflow 64 bits.
    // "99999999999" reaches 9999999999 at its tenth digit and becomes 4294967295.
    floor = std::min<std::uint64_t>(floor * 10 + (byte - '0'), 4294967295u);
  }
  return static_cast<std::uint32_t>(floor);
}

bool PackageCache::WriteFloor(std::string_view serverId, std::string_view name,
                              std::uint32_t version) {
  // An equal or higher floor counts as success without a write. A missing file reads as 0, so
  // version 0 never creates one.
  if (ReadFloor(serverId, name) >= version) return true;
  const fs::path path = FloorPath(serverId, name);
  RemoveLinksBelow(root_, path);
  return WriteFileAtomic(path, AsBytes(std::to_string(version)));
}

std::vector<fs::path> PackageCache::ListVersions(std::string_view name,
                                                 std::string_view skipHash16) const {
  struct Version {
    fs::path folder;
    fs::file_time_type written;
  };
  std::vector<Version> versions;
  std::error_code error;
  for (fs::directory_iterator it(root_ / "store" / std::string(name), error), end;
       !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (!IsHash16(entry) || entry == skipHash16) continue;
    std::error_code entryError;
    // is_directory follows links, so a link to a folder needs its own test.
    if (!it->is_directory(entryError) || it->is_symlink(entryError)) continue;
    fs::file_time_type written = fs::last_write_time(it->path(), entryError);
    // A folder whose time can't be read sorts as the oldest, so it is among the first that Prune
    // drops.
    if (entryError) written = fs::file_time_type::min();
    versions.push_back({it->path(), written});
  }
  std::sort(versions.begin(), versions.end(),
            [](const Version& a, const Version& b) { return a.written > b.written; });
  std::vector<fs::path> folders;
  folders.reserve(versions.size());
  for (Version& version : versions) folders.push_back(std::move(version.folder));
  return folders;
}

bool PackageCache::Install(std::string_view name, std::string_view hash16, std::string& error) {
  const fs::path target = StoreFolder(name, hash16);
  RemoveLinksBelow(root_, target.parent_path());
  CreateFolders(target.parent_path());
  std::error_code status;
  // The entry itself is looked at, so a link whose target is gone still counts as present and is
  // removed. The rename below needs the name free, since a folder can't be renamed over one that
  // has content.
  if (fs::exists(fs::symlink_status(target, status))) {
    if (const std::error_code removal = RemoveTree(target)) {
      error = "cannot replace the cached version: " + removal.message();
      return false;
    }
  }
  if (const std::error_code move = RenameDurably(PartialPath(name, hash16), target)) {
    error = "cannot move the package into the cache: " + move.message();
    return false;
  }
  return true;
}

void PackageCache::Prune(std::string_view name, std::string_view keepHash16,
                         std::uint64_t keepCount) {
  const std::vector<fs::path> others = ListVersions(name, keepHash16);
  // keepCount includes keepHash16 itself, so 3 leaves two others. Zero is treated as 1, because 0
  // - 1 would wrap to the largest unsigned value and keep everything.
  const std::uint64_t keptOthers = keepCount == 0 ? 0 : keepCount - 1;
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (i >= keptOthers) RemoveTree(others[i]);
  }
  std::error_code error;
  for (fs::directory_iterator it(root_ / "partial" / std::string(name), error), end;
       !error && it != end; it.increment(error)) {
    // Unlike in the store, entries with other kinds of names are removed here too.
    if (it->path().filename() != keepHash16) RemoveTree(it->path());
  }
}

void PackageCache::Touch(std::string_view name, std::string_view hash16) {
  SetWriteTimeNow(StoreFolder(name, hash16));
}

bool PackageCache::VerifyCached(const fs::path& folder, const std::vector<PublicKey>& keys,
                                const std::optional<Sha256Digest>& expectedHash,
                                Manifest& manifest, std::string& error, std::stop_token cancel) {
  Bytes manifestBytes;
  Bytes signature;
  if (!ReadFileLimited(folder / kManifestFileName, kMaxManifestBytes, manifestBytes) ||
      !ReadFileLimited(folder / kSignatureFileName, kSignatureBytes, signature)) {
    error = "manifest or signature is missing";
    return false;
  }
  if (expectedHash && Sha256(manifestBytes) != *expectedHash) {
    error = "manifest hash differs";
    return false;
  }
  // Hash and signature cover the raw bytes and are checked before ParseManifest sees them, so a
  // text that no given key has signed is never parsed.
  if (!VerifySignature(keys, manifestBytes, signature)) {
    error = "signature does not match";
    return false;
  }
  if (!ParseManifest(AsText(manifestBytes), manifest, error)) return false;
  for (const ManifestFile& file : manifest.files) {
    error = CheckCachedFile(folder, file, cancel);
    // A cancelled hash looks like a mismatch, so the request is tested before the error text;
    // otherwise a good file could be reported as damaged.
    if (cancel.stop_requested()) {
      error = "cancelled";
      return false;
    }
    if (!error.empty()) return false;
  }
  return true;
}

bool PackageCache::FileMatches(const fs::path& path, const ManifestFile& file,
                               std::stop_token cancel) {
  Sha256Digest digest{};
  std::uint64_t size = 0;
  return Sha256File(path, digest, size, cancel) && size == file.size && digest == file.sha256;
}

bool PackageCache::WriteFileAtomic(const fs::path& path, ByteView bytes) {
  CreateFolders(path.parent_path());
  fs::path temporary = path;
  temporary += ".tmp";
  OutputFile file;
  // The bytes must be on disk before the rename. The other way round, a crash could leave the
  // final name on incomplete content.
  if (!file.Open(temporary, OutputFile::Mode::Truncate) || !file.Write(bytes) ||
      !file.SyncAndClose()) {
    file.Close();
    RemoveTree(temporary);
    return false;
  }
  // RenameDurably returns an error code, so true means failure.
  if (RenameDurably(temporary, path)) {
    RemoveTree(temporary);
    return false;
  }
  return true;
}

}  // namespace Vantorel::Packages
