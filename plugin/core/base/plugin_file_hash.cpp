/*
 * Turns a file into the hexadecimal text of its SHA-256 digest. FileSha256Hex owns the file
 * handle, DigestOf owns the algorithm and hash objects, HashFile feeds the bytes through, and
 * HexText renders the result. A failure at any stage comes out as an empty string, so a caller has
 * one value to test. PluginFileHash applies this to the module that holds its own code.
 */
#include "plugin/core/base/plugin_file_hash.h"

#include <cstdint>
#include <vector>

#include "platform/win/bcrypt.h"
#include "platform/win/files.h"
#include "platform/win/modules.h"

namespace Vantorel {
namespace {

constexpr uint32_t kChunkBytes = 65536;
constexpr uint32_t kDigestBytes = 32;

std::string HexText(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // The high half comes first: 0xBA gives "b", then "a".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// Feeds the whole file to the hash; false on a read or hash failure.
bool HashFile(Win::HANDLE file, Win::BCRYPT_HASH_HANDLE hash) {
    std::vector<uint8_t> chunk(kChunkBytes);
    for (;;) {
        uint32_t read = 0;
        if (!Win::ReadFile(file, chunk.data(), kChunkBytes, &read)) return false;
        // A successful read of zero bytes marks the end of the file. An empty file gets here at
        // once and still has a digest, that of no input.
        if (read == 0) return true;
        if (!Win::BCRYPT_SUCCESS(Win::BCryptHashData(hash, chunk.data(), read, 0))) return false;
    }
}

std::string DigestOf(Win::HANDLE file) {
    Win::BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!Win::BCRYPT_SUCCESS(Win::BCryptOpenAlgorithmProvider(&algorithm, Win::BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        return {};
    }
    std::string text;
    Win::BCRYPT_HASH_HANDLE hash = nullptr;
    if (Win::BCRYPT_SUCCESS(Win::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
        uint8_t digest[kDigestBytes];
        if (HashFile(file, hash) && Win::BCRYPT_SUCCESS(Win::BCryptFinishHash(hash, digest, kDigestBytes, 0))) {
            text = HexText(digest, kDigestBytes);
        }
        // The hash object goes before the provider it was created from, on success and failure
        // alike.
        Win::BCryptDestroyHash(hash);
    }
    Win::BCryptCloseAlgorithmProvider(algorithm, 0);
    return text;
}

}  // namespace

std::string FileSha256Hex(const std::string& path) {
    Win::HANDLE file = Win::CreateFile(path, Win::GENERIC_READ,
                                       Win::FILE_SHARE_READ | Win::FILE_SHARE_WRITE | Win::FILE_SHARE_DELETE,
                                       Win::OPEN_EXISTING);
    if (file == Win::INVALID_HANDLE_VALUE) return {};
    std::string text = DigestOf(file);
    Win::CloseHandle(file);
    return text;
}

std::string PluginFileHash() {
    // Concurrent first callers wait for one computation. An empty result is kept too, so a failure
    // is not retried.
    static const std::string hash = [] {
        static const int anchor = 0;  // any address inside the plug-in's own module
        Win::HMODULE module = Win::GetModuleHandleFromAddress(&anchor);
        std::string path = module ? Win::GetModuleFileName(module) : std::string();
        return path.empty() ? std::string() : FileSha256Hex(path);
    }();
    return hash;
}

}  // namespace Vantorel
