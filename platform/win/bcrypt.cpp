/*
 * Computes SHA-256 digests with OpenSSL's EVP interface behind handle-based calls. An algorithm
 * handle carries the choice of digest, and BCryptCreateHash starts an EVP context from it; the
 * context then belongs to the hash handle, which takes data until it is finished. Both kinds of
 * handle are heap objects that live until their own close or destroy call. A hash keeps no pointer
 * to the algorithm handle, so that one may be closed while hashes are still running.
 */
#include "platform/win/bcrypt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <string_view>

namespace Win {

struct BCryptAlgorithm {
    const EVP_MD* digest;
};

struct BCryptHash {
    // Owned by this record and freed in BCryptDestroyHash, whether or not the hash was finished.
    EVP_MD_CTX* context;
    // Set once BCryptFinishHash has passed its checks. An EVP context takes no more data after its
    // final step, so later data or a second finish gets STATUS_INVALID_HANDLE.
    bool finished = false;
};

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, const char16_t* algorithmId, const char16_t*,
                                     uint32_t) {
    if (algorithm == nullptr || algorithmId == nullptr) return STATUS_INVALID_PARAMETER;
    // Compares the characters and not the pointers, so a caller's own copy of the name works too;
    // letter case counts.
    if (std::u16string_view(algorithmId) != BCRYPT_SHA256_ALGORITHM) return STATUS_NOT_FOUND;
    // Windows never tears its hashing down at exit; without this, a hash still running on a
    // worker thread when the process ends would use freed library state.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    (void)initialised;
    *algorithm = new BCryptAlgorithm{EVP_sha256()};
    return STATUS_SUCCESS;
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, uint32_t) {
    if (algorithm == nullptr) return STATUS_INVALID_HANDLE;
    delete algorithm;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE* hash, uint8_t*, uint32_t,
                          const uint8_t* secret, uint32_t, uint32_t) {
    if (algorithm == nullptr) return STATUS_INVALID_HANDLE;
    if (hash == nullptr || secret != nullptr) return STATUS_INVALID_PARAMETER;  // no keyed hashes here
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr || EVP_DigestInit_ex(context, algorithm->digest, nullptr) != 1) {
        // The context may be null here; EVP_MD_CTX_free accepts that, so one branch serves both
        // failures.
        EVP_MD_CTX_free(context);
        return STATUS_INVALID_PARAMETER;
    }
    *hash = new BCryptHash{context};
    return STATUS_SUCCESS;
}

NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hash, const uint8_t* input, uint32_t inputSize, uint32_t) {
    if (hash == nullptr || hash->finished) return STATUS_INVALID_HANDLE;
    if (input == nullptr && inputSize > 0) return STATUS_INVALID_PARAMETER;
    return EVP_DigestUpdate(hash->context, input, inputSize) == 1 ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hash, uint8_t* output, uint32_t outputSize, uint32_t) {
    if (hash == nullptr || hash->finished) return STATUS_INVALID_HANDLE;
    // Checked before `finished` is set: a call with the wrong size leaves the hash usable and can
    // be repeated with the right one.
    if (output == nullptr || outputSize != static_cast<uint32_t>(EVP_MD_CTX_get_size(hash->context))) {
        return STATUS_INVALID_PARAMETER;
    }
    hash->finished = true;
    return EVP_DigestFinal_ex(hash->context, output, nullptr) == 1 ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hash) {
    if (hash == nullptr) return STATUS_INVALID_HANDLE;
    EVP_MD_CTX_free(hash->context);
    delete hash;
    return STATUS_SUCCESS;
}

}  // namespace Win
