#pragma once
// The look text that carries a player's character-creator choices:
//   "L:1:" then the sex 'm' or 'f', then entries each beginning with ',':
//   ",k:" group ":" option ":" key ":" appearance   an option's appearance (key never 0)
//   ",f:" target ":" region                         a chosen morph target
// All names are plain identifiers (A-Z, a-z, 0-9, '_'). The reader keeps at most
// kMaxLookOptions option pairs and kMaxLookMorphs morph pairs and skips entries of another shape
// or with names that are not plain.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vantorel {

inline constexpr size_t kMaxLookOptions = 400;
inline constexpr size_t kMaxLookMorphs = 4096;

bool IsPlainIdentifier(std::string_view text);

// Whether the text begins with the prefix of the one format version this build reads.
bool HasLookPrefix(std::string_view text);

struct ParsedLook {
    char sex = 'm';
    std::vector<std::pair<uint64_t, std::string>> options;    // key, appearance
    std::vector<std::pair<std::string, std::string>> morphs;  // target, region
};

// The entries of a text with the prefix (the prefix itself is not checked here).
ParsedLook ParseLookText(std::string_view text);

}  // namespace Vantorel
