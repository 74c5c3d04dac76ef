/*
 * Checks names byte by byte and translates permission words to bits and back. The three name rules
 * differ only in their character sets and length limits, which they pass to the shared Matches.
 * Both permission lookups search one table, so the two directions agree.
 */
#include "plugin/packages/lua/script_names.h"

#include <array>
#include <utility>

namespace Vantorel::Scripting {
namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Tests the first byte with `first` and the others with `rest`. The empty check must come before
// name[0] is read. Bytes outside ASCII fall in none of the ranges above, so they are refused
// whether char is signed or not.
template <typename First, typename Rest>
bool Matches(std::string_view name, size_t longest, First first, Rest rest) {
    if (name.empty() || name.size() > longest || !first(name[0])) return false;
    for (char c : name.substr(1)) {
        if (!rest(c)) return false;
    }
    return true;
}

// Keep the array size equal to the number of rows: a larger size would compile and add blank
// entries that the lookups also search.
constexpr std::array<std::pair<std::string_view, uint32_t>, 9> kPermissions{{
    {"log", kPermissionLog},
    {"timer", kPermissionTimer},
    {"event", kPermissionEvent},
    {"net", kPermissionNet},
    {"ui", kPermissionUi},
    {"player", kPermissionPlayer},
    {"entity", kPermissionEntity},
    {"hud", kPermissionHud},
    {"command", kPermissionCommand},
}};

}  // namespace

bool IsEventName(std::string_view name) {
    auto first = [](char c) { return IsLower(c) || IsUpper(c) || IsDigit(c) || c == '_'; };
    auto rest = [first](char c) { return first(c) || c == '-' || c == '.'; };
    return Matches(name, 48, first, rest);
}

bool IsCommandName(std::string_view name) {
    auto rest = [](char c) { return IsLower(c) || IsDigit(c) || c == '_'; };
    return Matches(name, 24, IsLower, rest);
}

bool IsResourceName(std::string_view name) {
    auto first = [](char c) { return IsLower(c) || IsDigit(c); };
    auto rest = [first](char c) { return first(c) || c == '-' || c == '_'; };
    return Matches(name, 32, first, rest);
}

std::optional<uint32_t> PermissionFromName(std::string_view word) {
    for (const auto& [name, bit] : kPermissions) {
        if (name == word) return bit;
    }
    return std::nullopt;
}

std::string_view PermissionName(uint32_t bit) {
    // Compares the whole value, so a mask of several bits, such as 3, finds no word.
    for (const auto& [name, value] : kPermissions) {
        if (value == bit) return name;
    }
    return {};
}

}  // namespace Vantorel::Scripting
