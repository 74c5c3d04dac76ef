/*
 * Seals and opens byte blobs with AES-256-GCM under a per-user key kept in a file. Sealing and
 * opening run the same path: check the arguments, fetch the key, feed the associated data and the
 * bytes to the cipher, and hand a copy to the caller. A sealed blob is the mark, the nonce, the
 * tag and then the ciphertext, in that order. The key is read from its file on each call and never
 * cached, so the profile in force at the call decides which key applies. Failures set the last
 * error and return false, leaving the output blob untouched.
 */
#include "platform/win/data_protection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/known_folders.h"
#include "platform/win/paths.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "VDP1";
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// Bytes ahead of the ciphertext: 4 + 12 + 16 = 32. GCM adds no padding, so a 6-byte secret seals
// to 38 bytes. The 4 is the length of kMagic and must change with it.
constexpr size_t kHeaderBytes = 4 + kNonceBytes + kTagBytes;

// 2^30 stays below the largest int, so the casts of the input's length for OpenSSL cannot
// overflow.
constexpr DWORD kLargestBlob = 1u << 30;

using Key = std::array<uint8_t, kKeyBytes>;

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

std::optional<fs::path> KeyFile() {
    std::optional<std::string> appData = SHGetKnownFolderPath(KnownFolder::RoamingAppData);
    if (!appData) return std::nullopt;
    std::optional<fs::path> folder = ToHostPath(*appData + "\\Microsoft\\Protect");
    if (!folder) return std::nullopt;
    return *folder / "vantorel-user.key";
}

// A read of fewer than 32 bytes counts as failure, so a truncated file never yields a partly
// filled key.
bool ReadKey(const fs::path& file, Key* key) {
    int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    ssize_t got = read(descriptor, key->data(), key->size());
    close(descriptor);
    return got == static_cast<ssize_t>(key->size());
}

// A new key goes in under a temporary name and is linked to its final name, which never
// replaces a key that another process created meanwhile; then that key is the one.
bool CreateKey(const fs::path& file) {
    Key key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
    fs::path temporary = file;
    temporary += ".new-" + std::to_string(getpid());
    // The process id keeps two processes off the same temporary file, and the mutex in UserKey
    // does so for threads. Mode 0600 applies from creation, so there is no moment when others
    // could read the key.
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    // The bytes are flushed before the link, so that the final name does not appear for a key that
    // is not yet on disk.
    bool written = write(descriptor, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                   fsync(descriptor) == 0;
    close(descriptor);
    // EEXIST counts as success because a key is then already in place. The unlink below drops just
    // the temporary name; a linked key lives on under its final one.
    bool linked = written && (link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST);
    unlink(temporary.c_str());
    return linked;
}

// Reads the key, creating it when the first read fails. The mutex makes one thread do this at a
// time; between processes the link in CreateKey decides.
std::optional<Key> UserKey() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::optional<fs::path> file = KeyFile();
    if (!file) return std::nullopt;
    Key key;
    if (ReadKey(*file, &key)) return key;
    std::error_code ignored;
    fs::create_directories(file->parent_path(), ignored);
    // The key is read back from the file, not taken from CreateKey, because another process may
    // have won the race. An existing file of the wrong, shorter length is not replaced: the link
    // reports EEXIST, the second read fails and so does the call.
    if (!CreateKey(*file) || !ReadKey(*file, &key)) return std::nullopt;
    return key;
}

// Frees the context on every return path; the callers test for a failed allocation.
struct CipherContext {
    CipherContext() : context(EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free(context); }
    EVP_CIPHER_CTX* context;
};

// Borrows the blob's bytes without copying. A null blob gives an empty view, so no entropy and
// empty entropy seal alike.
std::string_view View(const DATA_BLOB* blob) {
    if (blob == nullptr || blob->pbData == nullptr) return {};
    return {reinterpret_cast<const char*>(blob->pbData), blob->cbData};
}

// The authenticated data: the format's mark and the caller's entropy.
bool AddAssociatedData(EVP_CIPHER_CTX* context, const DATA_BLOB* entropy) {
    int ignored = 0;
    std::string associated = std::string(kMagic) + std::string(View(entropy));
    // A null output buffer tells OpenSSL that these bytes are only authenticated. They must go in
    // before the data, and be identical for sealing and opening, or the tag will not match.
    return EVP_CipherUpdate(context, nullptr, &ignored, reinterpret_cast<const uint8_t*>(associated.data()),
                            static_cast<int>(associated.size())) == 1;
}

// The copy comes from malloc because LocalFree releases it with free. An empty result still gets
// one byte, so pbData is not null on success.
bool HandOut(const uint8_t* bytes, size_t size, DATA_BLOB* out) {
    auto* copy = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (copy == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    if (size > 0) std::memcpy(copy, bytes, size);
    out->pbData = copy;
    out->cbData = static_cast<DWORD>(size);
    SetLastError(ERROR_SUCCESS);
    return true;
}

// A null pbData is allowed when cbData is 0.
bool ValidCall(const DATA_BLOB* in, DWORD flags, DATA_BLOB* out) {
    if (in == nullptr || out == nullptr || (in->cbData > 0 && in->pbData == nullptr)) return false;
    if (in->cbData > kLargestBlob) return false;
    return (flags & ~CRYPTPROTECT_UI_FORBIDDEN) == 0;
}

}  // namespace

bool CryptProtectData(const DATA_BLOB* in, const DATA_BLOB* entropy, DWORD flags, DATA_BLOB* out) {
    if (!ValidCall(in, flags, out)) return Fail(ERROR_INVALID_PARAMETER);
    std::optional<Key> key = UserKey();
    if (!key) return Fail(ERROR_ACCESS_DENIED);
    std::string sealed(kHeaderBytes + in->cbData, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(sealed.data());
    std::memcpy(bytes, kMagic.data(), kMagic.size());
    uint8_t* nonce = bytes + kMagic.size();
    uint8_t* tag = nonce + kNonceBytes;
    // GCM breaks down when a nonce repeats under one key, so each call draws a new one.
    if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1) return Fail(ERROR_IO_DEVICE);
    CipherContext cipher;
    int length = 0;
    // The chain stops at the first failing step. The tag exists only after the final step, so it
    // is fetched last, into the gap left for it in the header.
    bool sealedOk =
        cipher.context != nullptr &&
        EVP_EncryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
        AddAssociatedData(cipher.context, entropy) &&
        EVP_EncryptUpdate(cipher.context, bytes + kHeaderBytes, &length, in->pbData, static_cast<int>(in->cbData)) == 1 &&
        EVP_EncryptFinal_ex(cipher.context, bytes + kHeaderBytes + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) == 1;
    if (!sealedOk) return Fail(ERROR_IO_DEVICE);
    return HandOut(bytes, sealed.size(), out);
}

bool CryptUnprotectData(const DATA_BLOB* in, const DATA_BLOB* entropy, DWORD flags, DATA_BLOB* out) {
    if (!ValidCall(in, flags, out)) return Fail(ERROR_INVALID_PARAMETER);
    std::string_view sealed = View(in);
    // The length check comes first, so the header reads below stay inside the blob.
    if (sealed.size() < kHeaderBytes || sealed.substr(0, kMagic.size()) != kMagic) return Fail(ERROR_INVALID_DATA);
    std::optional<Key> key = UserKey();
    if (!key) return Fail(ERROR_ACCESS_DENIED);
    const uint8_t* nonce = in->pbData + kMagic.size();
    uint8_t tag[kTagBytes];
    std::memcpy(tag, nonce + kNonceBytes, kTagBytes);
    size_t size = sealed.size() - kHeaderBytes;
    // The plaintext stays in this private buffer until the tag has been checked, so unverified
    // bytes never reach the caller.
    std::unique_ptr<uint8_t[]> plain(new uint8_t[size == 0 ? 1 : size]);
    CipherContext cipher;
    int length = 0;
    // The tag must be set before the final step, which compares it and fails on a mismatch.
    bool opened =
        cipher.context != nullptr &&
        EVP_DecryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
        AddAssociatedData(cipher.context, entropy) &&
        EVP_DecryptUpdate(cipher.context, plain.get(), &length, in->pbData + kHeaderBytes, static_cast<int>(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) == 1 &&
        EVP_DecryptFinal_ex(cipher.context, plain.get() + length, &length) == 1;
    if (!opened) return Fail(ERROR_INVALID_DATA);
    return HandOut(plain.get(), size, out);
}

void LocalFree(void* memory) { std::free(memory); }

}  // namespace Win
