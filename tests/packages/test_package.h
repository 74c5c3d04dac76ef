#pragma once
// Packages and folders for tests: packages built in memory and signed with a test key, written
// in the store layout, and temporary folders that clean up after themselves.
#include <filesystem>
#include <map>
#include <string>

#include "plugin/packages/manifest.h"
#include "tests/packages/fake_package_server.h"
#include "tools/pkgsign/package_signer.h"

namespace Vantorel::Packages::Testing {

struct PackageContent {
  std::string name = "pkg";
  std::uint32_t version = 1;
  PackageType type = PackageType::Data;
  std::uint32_t api = 0;
  std::map<std::string, std::string> files;  // path -> content
};

// A signed package with a truthful list entry.
ServedPackage BuildPackage(const PackageContent& content, const Signing::SigningKey& key);

// The list entry that matches a manifest text and its total size.
PackageListEntry ListingFor(const std::string& name, std::uint32_t version, PackageType type,
                            ByteView manifest, std::uint64_t totalSize);

// Writes manifest.vpkg, manifest.sig and the files at their paths into the folder.
void WritePackageFolder(const ServedPackage& package, const std::filesystem::path& folder);

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, std::string_view text);
// A test key made once per process.
const Signing::SigningKey& TestKey();

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  // InMemory places small folders in /dev/shm where there is one: flushes cost nothing there.
  enum class Kind { OnDisk, InMemory };

  explicit TempFolder(Kind kind = Kind::OnDisk);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace Vantorel::Packages::Testing
