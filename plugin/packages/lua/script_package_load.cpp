/*
 * Loads a script package into memory after checking its source, type, name, api and size, in that
 * order, before any file is read. Each listed file then has to match the manifest in size and
 * SHA-256. One bad file fails the whole load and empties the package, so a caller never gets part
 * of one.
 */
#include "plugin/packages/lua/script_package_load.h"

#include "plugin/packages/cache_path.h"
#include "plugin/packages/digest.h"
#include "plugin/packages/file_read.h"
#include "plugin/packages/lua/resource_manifest.h"
#include "plugin/packages/lua/script_names.h"
#include "plugin/packages/package_path.h"

namespace Vantorel::Scripting {
namespace {

// Fills `bytes` only on a full match. The size is compared first, so a file of the wrong length is
// refused without being hashed.
bool MatchesSignedFile(const std::filesystem::path& folder, const Packages::ManifestFile& file, std::string& bytes) {
    Packages::Bytes read;
    if (!Packages::ReadFileLimited(Packages::JoinPath(folder, file.path), kMaxScriptPackageBytes, read)) return false;
    if (read.size() != file.size || Packages::Sha256(read) != file.sha256) return false;
    bytes.assign(read.begin(), read.end());
    return true;
}

}  // namespace

bool LoadScriptPackage(const Packages::PackageInfo& info, ScriptPackage& package, std::string& error) {
    package = ScriptPackage{};
    // Must stay first, because the manifest is dereferenced right after it.
    if (info.source != Packages::PackageSource::Server || !info.manifest) {
        error = "the package is not a verified package from the server";
        return false;
    }
    const Packages::Manifest& manifest = *info.manifest;
    if (manifest.type != Packages::PackageType::Script) {
        error = "the package type is not script";
        return false;
    }
    if (manifest.name != info.name || !IsResourceName(manifest.name)) {
        error = "the package name is not a resource name";
        return false;
    }
    // An equal or lower api passes; only one above kScriptApi is refused.
    if (manifest.api > kScriptApi) {
        error = "the package needs a newer client";
        return false;
    }
    // Exactly 16 MiB, 16,777,216 bytes, still passes.
    if (manifest.totalSize > kMaxScriptPackageBytes) {
        error = "the package is larger than 16 MiB";
        return false;
    }
    package.name = manifest.name;
    package.version = manifest.version;
    for (const Packages::ManifestFile& file : manifest.files) {
        // CheckFilePath returns the error, if there is one, so a true result means refusal. It
        // runs before the path is joined to the folder and opened.
        if (Packages::CheckFilePath(file.path, Packages::PackageType::Script)) {
            error = "file '" + file.path + "' has a path that is not allowed";
            package = ScriptPackage{};
            return false;
        }
        std::string bytes;
        if (!MatchesSignedFile(info.folder, file, bytes)) {
            error = "file '" + file.path + "' does not match the signed manifest";
            package = ScriptPackage{};
            return false;
        }
        package.files[file.path] = std::move(bytes);
    }
    return true;
}

}  // namespace Vantorel::Scripting
