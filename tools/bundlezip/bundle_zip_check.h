#pragma once
// The layout check of a written bundle ZIP.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bundlezip {

// Every way the archive at `zip` departs from the bundle's layout under the root folder `root`:
// the manifest first, then the entries in bundle order, every one deflated, no folder entries,
// the manifest listing exactly the other entries in the archive's order. Empty when sound.
std::vector<std::string> check_bundle_zip(const std::filesystem::path& zip, std::string_view root);

}  // namespace bundlezip
