/*
 * Creates and stores Ed25519 keys through OpenSSL and uses them to turn a source folder into a
 * signed package folder. WritePackage is the main path: it has BuildManifest hash and list the
 * source files, signs the manifest text, then writes manifest, signature and files. Failures come
 * back as false or an empty result, mostly with a reason in `error`.
 */
#include "tools/pkgsign/package_signer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "plugin/packages/digest.h"
#include "plugin/packages/package_cache.h"
#include "plugin/packages/signature.h"

namespace Vantorel::Packages::Signing {

namespace fs = std::filesystem;

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct ContextDeleter {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Gives the path as the manifest spells it, with forward slashes: source/js/app.js below source
// becomes js/app.js.
std::string RelativeText(const fs::path& file, const fs::path& root) {
  return file.lexically_relative(root).generic_string();
}

// The parent folders come first because copy_file does not make them. `error` is only touched on
// failure.
bool CopyPackageFile(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code failure;
  fs::create_directories(to.parent_path(), failure);
  if (!failure) fs::copy_file(from, to, fs::copy_options::overwrite_existing, failure);
  if (failure) error = "cannot write " + to.string() + ": " + failure.message();
  return !failure;
}

}  // namespace

void SigningKey::KeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::optional<SigningKey> SigningKey::Generate() {
  std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> context(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  // Stays null until keygen allocates the key, which the returned SigningKey then owns and frees.
  EVP_PKEY* key = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
      EVP_PKEY_keygen(context.get(), &key) != 1) {
    return std::nullopt;
  }
  return SigningKey(key);
}

std::optional<SigningKey> SigningKey::Load(const fs::path& pemFile, std::string& error) {
  File file(std::fopen(pemFile.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + pemFile.string();
    return std::nullopt;
  }
  EVP_PKEY* key = PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr);
  if (key == nullptr || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
    // EVP_PKEY_free accepts null, so this branch serves both an unreadable PEM and a key of
    // another type.
    EVP_PKEY_free(key);
    error = pemFile.string() + " holds no Ed25519 private key";
    return std::nullopt;
  }
  return SigningKey(key);
}

bool SigningKey::Save(const fs::path& pemFile, std::string& error) const {
  // The mask strips all group and other permissions, so fopen's usual 0666 becomes 0600 for a new
  // file. It applies to the whole process and is therefore put back right after the open.
  const mode_t previous = ::umask(077);
  File file(std::fopen(pemFile.c_str(), "wb"));
  ::umask(previous);
  if (!file || PEM_write_PrivateKey(file.get(), key_.get(), nullptr, nullptr, 0, nullptr,
                                    nullptr) != 1) {
    error = "cannot write " + pemFile.string();
    return false;
  }
  return true;
}

PublicKey SigningKey::Public() const {
  PublicKey raw{};
  std::size_t length = raw.size();
  EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &length);
  return raw;
}

// Ed25519 takes the message in one call and names no separate digest, hence the null digest
// argument and no update step. An empty result means failure, so callers must check the size.
Bytes SigningKey::Sign(ByteView manifest) const {
  const Bytes message = SignedMessage(manifest);
  Bytes signature(kSignatureBytes);
  std::size_t length = signature.size();
  std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) !=
          1) {
    return {};
  }
  return signature;
}

bool BuildManifest(const fs::path& sourceFolder, const PackageIdentity& identity, Manifest& manifest,
                   std::string& error) {
  manifest = Manifest{identity.name, identity.version, identity.type, identity.api, {}, 0};
  std::error_code failure;
  for (fs::recursive_directory_iterator it(sourceFolder, failure), end; !failure && it != end;
       it.increment(failure)) {
    const std::string path = RelativeText(it->path(), sourceFolder);
    // Looks at the entry itself and not at a link's target, so that links are refused below
    // instead of being packed as the file they point to.
    const fs::file_status status = it->symlink_status(failure);
    // Folders are walked but not listed, so an empty one leaves no trace in the manifest.
    if (fs::is_directory(status)) continue;
    if (!fs::is_regular_file(status)) {
      error = "file '" + path + "' is a link or a special file";
      return false;
    }
    ManifestFile file{path, {}, 0};
    if (!Sha256File(it->path(), file.sha256, file.size)) {
      error = "cannot read " + it->path().string();
      return false;
    }
    manifest.files.push_back(std::move(file));
  }
  if (failure) {
    error = "cannot list " + sourceFolder.string() + ": " + failure.message();
    return false;
  }
  // Directory order is unspecified, so sorting makes the list repeatable. The comparison is by
  // byte, which puts Logo.PNG before index.html.
  std::sort(manifest.files.begin(), manifest.files.end(),
            [](const ManifestFile& a, const ManifestFile& b) { return a.path < b.path; });
  // The parser holds every rule, so the written text goes through it once.
  Manifest checked;
  if (!ParseManifest(WriteManifest(manifest), checked, error)) return false;
  // The parsed copy replaces the built one, whose totalSize is still the 0 set at the start.
  manifest = std::move(checked);
  return true;
}

bool WritePackage(const fs::path& sourceFolder, const PackageIdentity& identity, const SigningKey& key,
                  const fs::path& outFolder, std::string& error) {
  Manifest manifest;
  // Runs before the output folder is touched, so a refused source leaves nothing behind.
  if (!BuildManifest(sourceFolder, identity, manifest, error)) return false;
  std::error_code failure;
  // A missing folder passes. One that cannot be listed is refused as well, because is_empty
  // returns false on an error.
  if (fs::exists(outFolder) && !fs::is_empty(outFolder, failure)) {
    error = outFolder.string() + " is not empty";
    return false;
  }
  const std::string text = WriteManifest(manifest);
  const Bytes signature = key.Sign(AsBytes(text));
  // Catches the empty result that Sign gives on failure, before anything is written.
  if (signature.size() != kSignatureBytes) {
    error = "signing failed";
    return false;
  }
  // Both go in before the package's files. If a later copy fails, the folder is no longer empty
  // and another run into it is refused.
  if (!PackageCache::WriteFileAtomic(outFolder / kManifestFileName, AsBytes(text)) ||
      !PackageCache::WriteFileAtomic(outFolder / kSignatureFileName, signature)) {
    error = "cannot write to " + outFolder.string();
    return false;
  }
  for (const ManifestFile& file : manifest.files) {
    if (!CopyPackageFile(sourceFolder / file.path, outFolder / file.path, error)) return false;
  }
  return true;
}

}  // namespace Vantorel::Packages::Signing
