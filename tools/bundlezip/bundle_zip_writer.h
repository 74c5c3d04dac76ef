#pragma once
// Writes the bundle ZIP.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bundlezip/bundle_sources.h"

namespace bundlezip {

// The manifest: a JSON array of the entries' paths in their order, one a line.
std::string manifest_json(const std::vector<BundleEntry>& entries);

// Writes `entries` (already in bundle order) under the root folder `root` to `out`: the manifest
// first, every entry deflated, no folder entries. The archive is checked before it takes the name
// `out`, so a failed run never leaves a broken bundle behind. Throws std::runtime_error.
void write_bundle_zip(const std::filesystem::path& out, std::string_view root,
                      const std::vector<BundleEntry>& entries);

}  // namespace bundlezip
