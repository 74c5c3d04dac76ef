/*
 * Turns the text of script literals into the numbers that stand for them. Record names go through
 * a table-driven CRC-32 whose table is built at compile time; resource paths are first brought to
 * one spelling and then hashed.
 */
#include "platform/scriptvm/literals.h"

#include <array>
#include <string>

#include "platform/engine/cname.h"

namespace ScriptVM {
namespace {

constexpr size_t kLongestPath = 216;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

uint64_t RecordIdOf(std::string_view name) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : name) crc = kCrcTable[(crc ^ static_cast<uint8_t>(c)) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    // The mask keeps the length inside its eight bits, so a name of 300 characters stores 44.
    return uint64_t{crc} | (static_cast<uint64_t>(name.size() & 0xFF) << 32);
}

uint64_t ResourcePathHashOf(std::string_view path) {
    if (!path.empty() && (path.front() == '"' || path.front() == '\'')) path.remove_prefix(1);
    while (!path.empty() && IsSeparator(path.front())) path.remove_prefix(1);
    std::string normal;
    // The limit counts characters of the normalized text, so a run of slashes costs one:
    // /Base//A.ent becomes base\a.ent, ten characters.
    for (size_t i = 0; i < path.size() && normal.size() < kLongestPath; ++i) {
        char c = path[i];
        if (c == '"' || c == '\'') break;
        if (IsSeparator(c)) {
            if (normal.empty() || normal.back() != '\\') normal += '\\';
            continue;
        }
        normal += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normal.empty() ? 0 : Engine::Fnv1a64(normal);
}

}  // namespace ScriptVM
