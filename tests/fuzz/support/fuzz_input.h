#pragma once
// For fuzz targets: the input as text, cut into the parts a reader takes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace FuzzInput {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text before its first NUL and the text after it; the whole text and "" without a NUL.
inline std::pair<std::string_view, std::string_view> SplitAtNul(std::string_view text) {
    size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {text, {}};
    return {text.substr(0, nul), text.substr(nul + 1)};
}

}  // namespace FuzzInput
