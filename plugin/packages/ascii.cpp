/*
 * Converts and checks text by byte values alone, so the result does not depend on the locale. The
 * parsers accept the whole text or nothing: one wrong character or a wrong length refuses it.
 */
#include "plugin/packages/ascii.h"

namespace Vantorel::Packages {

namespace {

// The value 0 to 15 of a hex digit, or -1 for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool ParseDecimal(std::string_view text, std::uint64_t maximum, std::uint64_t& value) {
  // 20 digits are enough for the largest 64-bit value, 18446744073709551615.
  if (text.empty() || text.size() > 20) return false;
  if (text.size() > 1 && text[0] == '0') return false;
  std::uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // With maximum 10, "11" fails at its second digit: result 1 is above (10 - 1) / 10 = 0. A
    // digit above the maximum would wrap the subtraction, so the second test refuses it.
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // result * 10 + digit <= maximum, written so that it cannot overflow.
    if (result > (maximum - digit) / 10 || digit > maximum) return false;
    result = result * 10 + digit;
  }
  // Written only on success; a refused text leaves the caller's value untouched.
  value = result;
  return true;
}

std::string ToHex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

std::optional<PublicKey> PublicKeyFromHex(std::string_view hex) {
  PublicKey key{};
  // Checked before the loop, which indexes two characters per key byte without further checks.
  if (hex.size() != key.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

}  // namespace Vantorel::Packages
