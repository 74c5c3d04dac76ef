#pragma once
// Names of the engine: a name is the 64-bit FNV-1a hash of its bytes (offset basis
// 0xcbf29ce484222325, prime 0x100000001b3). The empty name and "None" are 0. Types, classes and
// functions are looked up by it.
#include <cstdint>
#include <functional>
#include <string_view>

namespace Engine {

constexpr uint64_t Fnv1a64(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

struct CName {
    uint64_t hash = 0;

    constexpr CName() = default;
    constexpr explicit CName(uint64_t value) : hash(value) {}
    constexpr CName(std::string_view text) : hash(text.empty() || text == "None" ? 0 : Fnv1a64(text)) {}
    constexpr CName(const char* text) : CName(std::string_view(text)) {}

    constexpr bool IsNone() const { return hash == 0; }
    constexpr bool operator==(const CName&) const = default;
};

}  // namespace Engine

template <>
struct std::hash<Engine::CName> {
    size_t operator()(const Engine::CName& name) const noexcept { return static_cast<size_t>(name.hash); }
};
