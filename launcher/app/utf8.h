#pragma once
// UTF-8 decoding for text that comes from outside (process output, file names, JSON strings).
// Ill-formed input is never rejected: each maximal ill-formed subpart reads as one U+FFFD, the
// way the system's own lossy conversions do it.
#include <cstddef>
#include <string>
#include <string_view>

namespace util {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at `pos` and advances `pos` past it; ill-formed bytes give U+FFFD.
// Precondition: pos < text.size().
char32_t next_code_point(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t code_point);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace util
