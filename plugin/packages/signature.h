#pragma once
// The manifest signature: pure Ed25519 (no pre-hash, no context) over the signing prefix
// followed directly by the manifest bytes.
#include <string_view>
#include <vector>

#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

// Shared with the server's signer byte for byte.
inline constexpr std::string_view kSigningPrefix = "VANTOREL-PACKAGE-MANIFEST-V01\n";
static_assert(kSigningPrefix.size() == 30);

inline constexpr std::size_t kSignatureBytes = 64;

// True when one of the keys verifies the signature. A signature of another length or an empty
// manifest is refused before any key is tried; a key the library refuses is skipped.
bool VerifySignature(const std::vector<PublicKey>& keys, ByteView manifest, ByteView signature);

// The bytes that are signed: the prefix followed by the manifest.
Bytes SignedMessage(ByteView manifest);

}  // namespace Vantorel::Packages
