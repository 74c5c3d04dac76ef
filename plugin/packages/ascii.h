#pragma once
// ASCII rules of the package texts: decimal numbers, letter case and hex.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

// A copy with A-Z turned to a-z; every other byte kept.
std::string ToLowerAscii(std::string_view text);

// 1 to 20 digits, no leading zero unless the number is "0", and no larger than `maximum`.
bool ParseDecimal(std::string_view text, std::uint64_t maximum, std::uint64_t& value);

// Two lower-case hex digits per byte, high nibble first.
std::string ToHex(ByteView bytes);

// Reads exactly 2 * N lower- or upper-case hex digits; none on anything else.
std::optional<PublicKey> PublicKeyFromHex(std::string_view hex);

}  // namespace Vantorel::Packages
