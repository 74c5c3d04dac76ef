#pragma once
// The data-protection interface (DPAPI), user scope: CryptProtectData seals bytes so that only
// the same user on the same machine can open them with CryptUnprotectData.
//
// On this machine it is AES-256-GCM under a random key in a file of the simulated user's
// profile (AppData\Roaming\Microsoft\Protect, readable by the host account alone, mode 0600),
// created at first use. That approximates the protection only: anyone who can read the
// account's files can read the key beside the data. It keeps a sealed secret out of plain sight
// in settings files and logs, and lets the product's code be the code a Windows build runs.
#include <cstdint>

#include "platform/win/errors.h"

namespace Win {

struct DATA_BLOB {
    DWORD cbData = 0;
    uint8_t* pbData = nullptr;
};

// Never asks the user anything; this machine never does.
inline constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;

// Seals `in`; `entropy`, when given, must be given again to unseal. The output's bytes are
// allocated by the call and freed with LocalFree. False with the error for GetLastError
// (ERROR_INVALID_PARAMETER for flags other than CRYPTPROTECT_UI_FORBIDDEN).
bool CryptProtectData(const DATA_BLOB* in, const DATA_BLOB* entropy, DWORD flags, DATA_BLOB* out);

// Opens what CryptProtectData sealed. Bytes that were not sealed by this user's key, were
// changed, or come with other entropy fail with ERROR_INVALID_DATA.
bool CryptUnprotectData(const DATA_BLOB* in, const DATA_BLOB* entropy, DWORD flags, DATA_BLOB* out);

// Frees memory that a call of this machine allocated for its caller; null is fine.
void LocalFree(void* memory);

}  // namespace Win
