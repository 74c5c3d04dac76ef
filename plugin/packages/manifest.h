#pragma once
// The package manifest: its record, the strict parser and the one canonical writer. A manifest
// is accepted only in the exact form the writer gives, so the bytes that are signed, hashed and
// cached are always that form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/package_path.h"

namespace Vantorel::Packages {

inline constexpr std::size_t kMaxManifestBytes = 1048576;
inline constexpr std::uint64_t kMaxFileBytes = 33554432;
inline constexpr std::uint64_t kMaxPackageBytes = 268435456;

struct ManifestFile {
  std::string path;  // package-relative, '/' separated, letter case kept
  Sha256Digest sha256{};
  std::uint64_t size = 0;
};

struct Manifest {
  std::string name;
  std::uint32_t version = 0;
  PackageType type = PackageType::Data;
  std::uint32_t api = 0;
  std::vector<ManifestFile> files;  // strictly ascending by path in byte order
  std::uint64_t totalSize = 0;

  // The file with exactly this path (case-sensitive), or null.
  const ManifestFile* FindFile(std::string_view path) const;
};

// Parses and checks a manifest text. On failure `error` holds the reason and `out` is to be
// discarded.
bool ParseManifest(std::string_view text, Manifest& out, std::string& error);

// The canonical text of a record.
std::string WriteManifest(const Manifest& manifest);

}  // namespace Vantorel::Packages
