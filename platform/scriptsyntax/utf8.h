#pragma once
// The few UTF-8 operations the lexer needs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Reds {

inline bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the code point at `at` and its length; nothing for a malformed sequence (overlong
// forms, surrogates and values past U+10FFFF included).
struct CodePoint {
    uint32_t value;
    size_t length;
};
std::optional<CodePoint> DecodeUtf8(std::string_view text, size_t at);

// Appends the code point as UTF-8; false for a surrogate or a value past U+10FFFF.
bool AppendUtf8(std::string& out, uint32_t codePoint);

// The offset of the first byte that does not begin a well-formed sequence; nothing when all do.
std::optional<size_t> FirstInvalidUtf8(std::string_view text);

}  // namespace Reds
