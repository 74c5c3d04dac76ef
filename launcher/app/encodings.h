#pragma once
// Encodings for values that the launcher places inside an address or a PowerShell command.
#include <string>
#include <string_view>

namespace util {

// Percent-encodes every byte of the UTF-8 text except ASCII letters, digits and -_.!~*'().
std::string url_encode(std::string_view text);

// A PowerShell single-quoted literal. PowerShell takes the typographic single quotes
// U+2018 to U+201B as quote characters too, so they are doubled like the ASCII one.
std::string ps_quote(std::string_view text);

}  // namespace util
