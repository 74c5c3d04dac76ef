#pragma once
// Numbers in the options files' values, read alike on every system and in every locale.
#include <string_view>

namespace Vantorel {

// The longest prefix of the text (after leading blanks) that forms a decimal number, a
// hexadecimal one ("0x..." with an optional binary exponent "p..."), "inf", "infinity" or "nan",
// with an optional sign; 0 when none does. A number too large for a double reads as an infinity,
// one too small as 0.
double ParseOptionNumber(std::string_view text);

}  // namespace Vantorel
