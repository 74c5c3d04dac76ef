#pragma once
// The hash by which a resource reference names a path, as the game's scripts and records write it.
#include <cstdint>
#include <string_view>

namespace Engine {

// A leading quote and leading slashes are skipped; each run of slashes and backslashes becomes one
// backslash, A to Z become lower case; the text ends at a quote or after 216 characters; then
// FNV-1a 64 (0 for an empty text).
uint64_t ResourcePathHash(std::string_view path);

}  // namespace Engine
