#pragma once
// Base64 (RFC 4648) for bytes that travel as text: the standard alphabet with padding, and the
// URL-safe alphabet ("-" and "_") without padding for values inside an address.
#include <optional>
#include <string>
#include <string_view>

namespace util {

std::string base64_encode(std::string_view bytes);
std::string base64url_encode(std::string_view bytes);

// The bytes of a standard, padded text; none for any other character, a wrong length or bad
// padding.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace util
