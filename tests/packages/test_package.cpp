/*
 * BuildPackage turns contents into a manifest, signs it and adds a matching list entry;
 * WritePackageFolder reads that manifest back to learn which path each stored file belongs to. The
 * two rely on package.files having the same order as the manifest's files. Failures to parse,
 * write or create a folder are thrown as runtime_error, which ends the test that caused them.
 */
#include "tests/packages/test_package.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "plugin/packages/digest.h"

namespace Vantorel::Packages::Testing {

namespace fs = std::filesystem;

PackageListEntry ListingFor(const std::string& name, std::uint32_t version, PackageType type,
                            ByteView manifest, std::uint64_t totalSize) {
  // The hash and size are those of the manifest text, while totalSize counts the packaged files.
  return {name, version, static_cast<std::uint8_t>(type), *Sha256(manifest), manifest.size(),
          totalSize};
}

ServedPackage BuildPackage(const PackageContent& content, const Signing::SigningKey& key) {
  Manifest manifest{content.name, content.version, content.type, content.api, {}, 0};
  ServedPackage package;
  for (const auto& [path, text] : content.files) {
    const ByteView bytes = AsBytes(text);
    manifest.files.push_back({path, *Sha256(bytes), bytes.size()});
    // Files of 2 and 3 bytes give a totalSize of 5; the manifest and signature are not counted.
    manifest.totalSize += bytes.size();
    package.files.emplace_back(bytes.begin(), bytes.end());
  }
  // The manifest must be complete before it is written out, since the signature and the listed
  // hash cover exactly these bytes.
  const std::string text = WriteManifest(manifest);
  package.manifest.assign(text.begin(), text.end());
  package.signature = key.Sign(package.manifest);
  package.listing =
      ListingFor(content.name, content.version, content.type, package.manifest, manifest.totalSize);
  return package;
}

void WritePackageFolder(const ServedPackage& package, const fs::path& folder) {
  Manifest manifest;
  std::string error;
  if (!ParseManifest(AsText(package.manifest), manifest, error)) {
    throw std::runtime_error("test package has an invalid manifest: " + error);
  }
  fs::create_directories(folder);
  WriteText(folder / "manifest.vpkg", AsText(package.manifest));
  WriteText(folder / "manifest.sig", AsText(package.signature));
  for (std::size_t i = 0; i < manifest.files.size(); ++i) {
    const fs::path path = folder / manifest.files[i].path;
    // A manifest path may contain folders, and ofstream does not create them.
    fs::create_directories(path.parent_path());
    WriteText(path, AsText(package.files[i]));
  }
}

std::string ReadText(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, without an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

const Signing::SigningKey& TestKey() {
  // Made at the first call and shared afterwards, so packages built in different places of one
  // process verify against the same public key.
  static const Signing::SigningKey key = *Signing::SigningKey::Generate();
  return key;
}

TempFolder::TempFolder(Kind kind) {
  std::error_code error;
  // /dev/shm must be a folder and writable; otherwise InMemory falls back to the temporary folder.
  const bool inMemory = kind == Kind::InMemory && fs::is_directory("/dev/shm", error) &&
                        ::access("/dev/shm", W_OK) == 0;
  const fs::path base = inMemory ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "vantorel-packages-XXXXXX").string();
  // mkdtemp replaces the six X characters inside pattern itself, so pattern holds the real name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports instead of throwing; an exception leaving a destructor
  // would end the program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace Vantorel::Packages::Testing
