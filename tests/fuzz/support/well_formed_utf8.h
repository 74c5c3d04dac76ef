#pragma once
// For fuzz targets: whether bytes are well-formed UTF-8, decided by a JSON library of its own,
// so that a target can hold a writer of JSON text to its promise on exactly such inputs.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace FuzzInput {

inline bool IsWellFormedUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace FuzzInput
