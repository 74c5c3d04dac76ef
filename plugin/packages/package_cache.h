#pragma once
// Verified server packages on disk, downloads in progress, and per server the highest version
// of each package ever made ready from it (the floor that forbids a rollback).
//
//   floors/<server>/<name>.txt   the floor, decimal digits without a line end
//   store/<name>/<hash16>/       an installed version: manifest.vpkg, manifest.sig, the files
//   partial/<name>/<hash16>/     a download in progress, files in progress as <path>.part
//
// <hash16> is the first 16 hex digits of the SHA-256 of the manifest text. The package worker is
// the only writer; readers only read store folders that were published as ready.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/manifest.h"

namespace Vantorel::Packages {

inline constexpr std::string_view kManifestFileName = "manifest.vpkg";
inline constexpr std::string_view kSignatureFileName = "manifest.sig";

class PackageCache {
 public:
  explicit PackageCache(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // The first 64 bytes of the server id with every byte other than a-z, 0-9, '-' and '.' made
  // '_' ("default" for an empty id); a leading '.' also becomes '_'.
  static std::string ServerFolderName(std::string_view serverId);

  std::filesystem::path FloorPath(std::string_view serverId, std::string_view name) const;
  std::filesystem::path StoreFolder(std::string_view name, std::string_view hash16) const;
  std::filesystem::path PartialPath(std::string_view name, std::string_view hash16) const;

  // 0 when there is no readable floor.
  std::uint32_t ReadFloor(std::string_view serverId, std::string_view name) const;
  // Raises the floor to `version`; never lowers it. False when a needed write failed.
  bool WriteFloor(std::string_view serverId, std::string_view name, std::uint32_t version);

  // The installed versions other than `skipHash16`, newest first.
  std::vector<std::filesystem::path> ListVersions(std::string_view name,
                                                  std::string_view skipHash16) const;
  // Moves partial/<name>/<hash16> to store/<name>/<hash16>, replacing what is there.
  bool Install(std::string_view name, std::string_view hash16, std::string& error);
  // Keeps `keepHash16` and the keepCount - 1 most recently ready other versions; removes
  // abandoned downloads of other versions. Errors ignored.
  void Prune(std::string_view name, std::string_view keepHash16, std::uint64_t keepCount);
  // Marks store/<name>/<hash16> as made ready now.
  void Touch(std::string_view name, std::string_view hash16);

  // The full check of a package folder: manifest hash (when expected), signature, manifest rules
  // and every file's size and digest. A `cancel` request ends it early as a failure.
  static bool VerifyCached(const std::filesystem::path& folder, const std::vector<PublicKey>& keys,
                           const std::optional<Sha256Digest>& expectedHash, Manifest& manifest,
                           std::string& error, std::stop_token cancel = {});

  // True when the file at the path has the listed size and digest. A `cancel` request ends the
  // hashing early as a mismatch.
  static bool FileMatches(const std::filesystem::path& path, const ManifestFile& file,
                          std::stop_token cancel);

  // Writes to path.tmp, flushes it to disk and renames it over the path: readers and a crash
  // see the old content or the new one, never a mix.
  static bool WriteFileAtomic(const std::filesystem::path& path, ByteView bytes);

 private:
  std::filesystem::path root_;
};

}  // namespace Vantorel::Packages
