#pragma once
// Read access to a ZIP archive on disk through libzip.
#include <zip.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace bundlezip {

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipReader = std::unique_ptr<zip_t, ZipDiscard>;

// The archive at `path` opened read-only with its consistency checked; null when it does not open.
ZipReader open_zip_file(const std::filesystem::path& path);

// The whole uncompressed content of entry `index`; nothing when it cannot be read.
std::optional<std::string> read_zip_entry(zip_t* archive, zip_uint64_t index);

}  // namespace bundlezip
