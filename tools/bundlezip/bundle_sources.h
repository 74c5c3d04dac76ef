#pragma once
// What goes into the bundle: the files of the shipped tree, files taken from the build, and
// placeholders for files that cannot be had on this machine.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bundlezip {

// The manifest that the writer puts first; no source file may take its name.
inline constexpr std::string_view kManifestName = "bundle-files.json";

struct BundleEntry {
    std::string path;              // relative to the game folder, forward slashes
    std::filesystem::path source;  // the file whose bytes are packed; empty for a placeholder
    bool placeholder = false;
};

// Every regular file below `tree`, named by its path relative to `tree`.
std::vector<BundleEntry> collect_tree(const std::filesystem::path& tree);

// The placeholder list: one path a line; blank lines and lines starting with "#" are skipped.
std::vector<std::string> read_placeholder_list(const std::filesystem::path& list);

// Joins files and placeholders into the bundle's entry order. Throws std::runtime_error when a
// path is unusable, when two entries would land on one file of a Windows folder, or when a
// placeholder names a file that exists for real.
std::vector<BundleEntry> plan_bundle(std::vector<BundleEntry> files,
                                     const std::vector<std::string>& placeholders);

// The bytes of a placeholder: a text that says what it stands for, so it is never taken for real.
std::string placeholder_text(std::string_view path);

}  // namespace bundlezip
