/*
 * Turns the login token into its stored form and back, with one helper that calls the given
 * data-protection function and copies out what it returns. Sealing encrypts first and encodes
 * second, and opening undoes those steps in reverse, so the two directions must change together.
 */
#include "launcher/game/login_token.h"

#include "launcher/app/base64.h"
#include "platform/win/data_protection.h"

namespace auth {
namespace {

using Transform = bool (*)(const Win::DATA_BLOB*, const Win::DATA_BLOB*, Win::DWORD, Win::DATA_BLOB*);

std::optional<std::string> through(Transform transform, std::string bytes) {
    Win::DATA_BLOB in{static_cast<Win::DWORD>(bytes.size()), reinterpret_cast<std::uint8_t*>(bytes.data())};
    Win::DATA_BLOB out;
    if (!transform(&in, nullptr, Win::CRYPTPROTECT_UI_FORBIDDEN, &out)) return std::nullopt;
    std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The system allocates the output buffer, and the caller has to free it; result already holds
    // its own copy here.
    Win::LocalFree(out.pbData);
    return result;
}

}  // namespace

bool is_protected_token(std::string_view stored) { return stored.starts_with(kProtectedTokenPrefix); }

std::optional<std::string> protect_token(std::string_view token) {
    std::optional<std::string> sealed = through(Win::CryptProtectData, std::string(token));
    if (!sealed) return std::nullopt;
    return std::string(kProtectedTokenPrefix) + util::base64_encode(*sealed);
}

std::optional<std::string> unprotect_token(std::string_view stored) {
    // Text without the prefix skips decoding and decryption.
    if (!is_protected_token(stored)) return std::string(stored);
    std::optional<std::string> sealed = util::base64_decode(stored.substr(kProtectedTokenPrefix.size()));
    if (!sealed) return std::nullopt;
    return through(Win::CryptUnprotectData, std::move(*sealed));
}

}  // namespace auth
