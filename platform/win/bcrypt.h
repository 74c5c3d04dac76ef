#pragma once
// The system's cryptography provider (BCrypt) as far as hashing goes: open the "SHA256"
// algorithm, create a hash object, feed data, finish into a 32-byte digest. On this machine
// OpenSSL's libcrypto computes the digest.
#include <cstdint>

namespace Win {

using NTSTATUS = int32_t;
inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);
inline constexpr NTSTATUS STATUS_NOT_FOUND = static_cast<NTSTATUS>(0xC0000225);
inline constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008);
inline constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = static_cast<NTSTATUS>(0xC0000023);
inline bool BCRYPT_SUCCESS(NTSTATUS status) { return status >= 0; }

inline constexpr const char16_t* BCRYPT_SHA256_ALGORITHM = u"SHA256";

struct BCryptAlgorithm;
struct BCryptHash;
using BCRYPT_ALG_HANDLE = BCryptAlgorithm*;
using BCRYPT_HASH_HANDLE = BCryptHash*;

// Only BCRYPT_SHA256_ALGORITHM is known (STATUS_NOT_FOUND otherwise).
NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, const char16_t* algorithmId,
                                     const char16_t* implementation, uint32_t flags);
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, uint32_t flags);
// The hash object lives inside the handle here; no caller-provided object buffer is needed.
NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE* hash, uint8_t* hashObject,
                          uint32_t hashObjectSize, const uint8_t* secret, uint32_t secretSize, uint32_t flags);
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hash, const uint8_t* input, uint32_t inputSize, uint32_t flags);
// `outputSize` must be the digest's size (32).
NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hash, uint8_t* output, uint32_t outputSize, uint32_t flags);
NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hash);

}  // namespace Win
