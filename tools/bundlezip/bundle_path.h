#pragma once
// Entry paths of the game-side bundle: relative to the game folder, with forward slashes.
#include <string>
#include <string_view>

namespace bundlezip {

// Empty when `path` can name a file of the bundle; otherwise what is wrong with it.
std::string path_problem(std::string_view path);

// `path` with ASCII capitals turned into small letters; other bytes stay as they are.
std::string fold_case(std::string_view path);

// The bundle's entry order: paths compared without regard to case (ASCII lower-case, then byte
// order); paths that differ only in case fall back to their raw bytes, so the order is total.
bool bundle_path_less(std::string_view a, std::string_view b);

}  // namespace bundlezip
