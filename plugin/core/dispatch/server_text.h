#pragma once
// Reading the server's text lines: numbers and fields as the lines carry them, independent of
// the process's locale, and what server text must lose before it names a file or reaches the log.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorel::ServerText {

// A decimal u64 at the start of the text; reading stops at the first non-digit. No digits, or a
// number beyond 64 bits, give 0.
uint64_t ReadDecimalId(std::string_view text);

// The same with the digits required: none when the text does not begin with a digit or the
// number does not fit. `length`, when given, receives how many digits the number took.
std::optional<uint64_t> ReadRequiredId(std::string_view text, size_t* length = nullptr);

// The decimal number at the start of the text (blanks and a '+' allowed before it), as far as it
// reads. None when the text does not begin with a number. The value may be NaN or infinite:
// callers refuse those. `length`, when given, receives how many characters the number took with
// what came before it.
std::optional<float> ReadLeadingNumber(std::string_view text, size_t* length = nullptr);

// The text split at every '|'; n bars give n + 1 fields.
std::vector<std::string_view> SplitFields(std::string_view text);

// The text without control characters (below 0x20, and 0x7f), for the log.
std::string WithoutControlCharacters(std::string_view text);

// The text as one part of a file name: no path separators, no "..", no control characters.
std::string FileNamePart(std::string_view text);

}  // namespace Vantorel::ServerText
