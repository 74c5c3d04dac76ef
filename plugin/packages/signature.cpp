/*
 * Checks a manifest's Ed25519 signature against a list of public keys using OpenSSL. The message
 * is rebuilt once with the signing prefix in front, then tried against each key in turn until one
 * accepts it. The OpenSSL objects live in owning pointers, so the early returns free them too.
 */
#include "plugin/packages/signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace Vantorel::Packages {

namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool VerifyWithKey(const PublicKey& raw, ByteView message, ByteView signature) {
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
  // Ed25519 hashes the message itself, so no digest is named.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return false;
  }
  // The call returns 1 for a match, while a mismatch or an error gives another value, possibly
  // negative, so a plain truth test would accept errors.
  const bool valid = EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                                      message.data(), message.size()) == 1;
  // A refused signature must not leave its reason for the next caller on this thread.
  if (!valid) ERR_clear_error();
  return valid;
}

}  // namespace

Bytes SignedMessage(ByteView manifest) {
  Bytes message(kSigningPrefix.size() + manifest.size());
  std::memcpy(message.data(), kSigningPrefix.data(), kSigningPrefix.size());
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (!manifest.empty()) {
    std::memcpy(message.data() + kSigningPrefix.size(), manifest.data(), manifest.size());
  }
  return message;
}

bool VerifySignature(const std::vector<PublicKey>& keys, ByteView manifest, ByteView signature) {
  // Ensures that the fixed prefix on its own can never count as a signed manifest.
  if (signature.size() != kSignatureBytes || manifest.empty()) return false;
  const Bytes message = SignedMessage(manifest);
  for (const PublicKey& key : keys) {
    if (VerifyWithKey(key, message, signature)) return true;
  }
  return false;
}

}  // namespace Vantorel::Packages
