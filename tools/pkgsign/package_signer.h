#pragma once
// Makes signed packages: Ed25519 signing keys, manifests of source folders and package folders
// in the cache's store layout (manifest.vpkg, manifest.sig and the files at their paths).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "plugin/packages/bytes.h"
#include "plugin/packages/manifest.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace Vantorel::Packages::Signing {

class SigningKey {
 public:
  static std::optional<SigningKey> Generate();
  // A PEM file with an Ed25519 private key.
  static std::optional<SigningKey> Load(const std::filesystem::path& pemFile, std::string& error);

  // Writes the private key as PEM, readable by its owner only.
  bool Save(const std::filesystem::path& pemFile, std::string& error) const;
  PublicKey Public() const;
  // The signature of the signing prefix followed by the manifest bytes.
  Bytes Sign(ByteView manifest) const;

 private:
  struct KeyDeleter {
    void operator()(EVP_PKEY* key) const;
  };
  explicit SigningKey(EVP_PKEY* key) : key_(key) {}

  std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
};

struct PackageIdentity {
  std::string name;
  std::uint32_t version = 0;
  PackageType type = PackageType::Data;
  std::uint32_t api = 0;
};

// The manifest of every regular file below the folder. Fails on links, other special files
// and anything the manifest rules refuse.
bool BuildManifest(const std::filesystem::path& sourceFolder, const PackageIdentity& identity,
                   Manifest& manifest, std::string& error);

// Writes the signed package of the source folder into `outFolder`, which must be missing or
// empty.
bool WritePackage(const std::filesystem::path& sourceFolder, const PackageIdentity& identity,
                  const SigningKey& key, const std::filesystem::path& outFolder,
                  std::string& error);

}  // namespace Vantorel::Packages::Signing
