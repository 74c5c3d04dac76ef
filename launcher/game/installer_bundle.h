#pragma once
// The game-side bundle that the launcher carries in its read-only data, opened as a ZIP archive.
#include <zip.h>

#include <memory>
#include <span>

namespace installer {

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using BundleArchive = std::unique_ptr<zip_t, ZipDiscard>;

// The embedded bundle opened in memory, read-only; null when its bytes do not read as a ZIP
// archive.
BundleArchive open_bundle();

// `bytes` opened read-only as a ZIP archive without a copy (they must outlive the archive); null
// when they do not read as one. The reader's error is dropped: callers report their own.
BundleArchive open_zip_in_memory(std::span<const unsigned char> bytes);

}  // namespace installer
