#pragma once
// The login token at rest: sealed for the current Windows user with the data-protection
// interface and kept as "dpapi:" followed by the sealed bytes in Base64. A stored text without
// that prefix is the plain token an earlier launcher wrote.
#include <optional>
#include <string>
#include <string_view>

namespace auth {

inline constexpr std::string_view kProtectedTokenPrefix = "dpapi:";

bool is_protected_token(std::string_view stored);

// The stored form of the token; none when the system cannot seal it.
std::optional<std::string> protect_token(std::string_view token);

// The token of a stored form: a plain token as it stands, a protected one opened; none when it
// cannot be opened (another user's, or damaged).
std::optional<std::string> unprotect_token(std::string_view stored);

}  // namespace auth
