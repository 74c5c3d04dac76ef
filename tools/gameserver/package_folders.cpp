/*
 * Turns the direct subfolders of a folder into packages ready to serve. LoadPackageFolders
 * collects and sorts them, and LoadOne reads each one completely or gives it up with a reason, so
 * one broken folder does not keep the others from loading.
 */
#include "tools/gameserver/package_folders.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "plugin/packages/cache_path.h"
#include "plugin/packages/digest.h"
#include "plugin/packages/manifest.h"
#include "plugin/packages/package_cache.h"

namespace GameServer {
namespace {

namespace fs = std::filesystem;
using Vantorel::Packages::Manifest;

// The error_code overload makes a missing path or a folder give none instead of an exception. An
// empty file is not a failure: it gives empty bytes.
std::optional<Bytes> ReadWhole(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<ServedPackage> LoadOne(const fs::path& folder, std::string& why) {
    ServedPackage package;
    std::optional<Bytes> manifestBytes = ReadWhole(folder / Vantorel::Packages::kManifestFileName);
    std::optional<Bytes> signature = ReadWhole(folder / Vantorel::Packages::kSignatureFileName);
    if (!manifestBytes || !signature) {
        why = "no manifest.vpkg or manifest.sig";
        return std::nullopt;
    }
    Manifest manifest;
    // ParseManifest puts its own reason in `why`, which the next line extends.
    if (!Vantorel::Packages::ParseManifest(Vantorel::Packages::AsText(*manifestBytes), manifest, why)) {
        why = "the manifest is invalid: " + why;
        return std::nullopt;
    }
    // The order of the manifest's list must be kept: PackageShelf::FindPart uses a part number as
    // the index into `files`. Passing over a missing file would shift every later part, so the
    // whole package is given up.
    for (const Vantorel::Packages::ManifestFile& file : manifest.files) {
        std::optional<Bytes> bytes = ReadWhole(Vantorel::Packages::JoinPath(folder, file.path));
        if (!bytes) {
            why = "no file " + file.path;
            return std::nullopt;
        }
        package.files.push_back(std::move(*bytes));
    }
    package.listing = {manifest.name, manifest.version, static_cast<uint8_t>(manifest.type),
                       Vantorel::Packages::Sha256(*manifestBytes).value_or(Vantorel::Packages::Sha256Digest{}),
                       manifestBytes->size(), manifest.totalSize};
    package.manifest = std::move(*manifestBytes);
    package.signature = std::move(*signature);
    return package;
}

}  // namespace

// A folder that cannot be opened gives an empty result without an exception, and adds nothing to
// `skipped`.
std::vector<ServedPackage> LoadPackageFolders(const fs::path& folder, std::vector<std::string>& skipped) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) folders.push_back(it->path());
    }
    // Directory iteration has no specified order.
    std::sort(folders.begin(), folders.end());
    std::vector<ServedPackage> packages;
    for (const fs::path& candidate : folders) {
        std::string why;
        std::optional<ServedPackage> package = LoadOne(candidate, why);
        if (!package) {
            skipped.push_back(candidate.filename().string() + ": " + why);
            continue;
        }
        packages.push_back(std::move(*package));
    }
    return packages;
}

}  // namespace GameServer
