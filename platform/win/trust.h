#pragma once
// The signature check of a downloaded program (WinVerifyTrust with the generic verify action):
// whether the file carries a valid Authenticode signature that chains to a trusted root. This
// machine has no certificate store and no signed Windows programs, so it trusts no file: every
// check ends with TRUST_E_NOSIGNATURE, and a caller takes the path it takes for an unsigned
// download.
#include <cstdint>
#include <string_view>

namespace Win {

using TRUST_STATUS = int32_t;

inline constexpr TRUST_STATUS TRUST_SUCCESS = 0;
inline constexpr TRUST_STATUS TRUST_E_NOSIGNATURE = static_cast<TRUST_STATUS>(0x800B0100);

// The verdict on the file at the Windows path.
TRUST_STATUS VerifyFileSignature(std::string_view path);

}  // namespace Win
