/*
 * Checks FileSha256Hex against known digests, and PluginFileHash against OpenSSL's digest of the
 * running executable.
 */
#include "plugin/core/base/plugin_file_hash.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win/paths.h"

namespace Vantorel {
namespace {

namespace fs = std::filesystem;

std::string OpenSslSha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sized for the largest digest OpenSSL can produce; `length` then reports the 32 bytes that
    // SHA-256 fills.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    char digit[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(digit, sizeof digit, "%02x", digest[i]);
        text += digit;
    }
    return text;
}

TEST(PluginFileHashTest, HashesFilesOfAnySize) {
    // The process id keeps test runs at the same time from sharing one file.
    fs::path file = fs::temp_directory_path() / ("vantorel-hash-" + std::to_string(::getpid()));
    std::string path = Win::ToWindowsPath(file);
    // The sizes cover no data, part of a chunk, and many chunks: 1,000,000 bytes are 15 full
    // chunks of 65,536 and a last one of 16,960.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},  // 16 chunks
    };
    for (const auto& [content, digest] : cases) {
        // The temporary stream closes at the end of this statement, so the content is on file
        // before it is hashed. Opening also truncates what the previous case wrote.
        std::ofstream(file, std::ios::binary) << content;
        EXPECT_EQ(FileSha256Hex(path), digest) << content.size();
    }
    fs::remove(file);
    EXPECT_EQ(FileSha256Hex(path), "");
}

TEST(PluginFileHashTest, IsTheDigestOfTheFileThatHoldsThePluginsCode) {
    // Here the plug-in's code is linked into the test program.
    std::string hash = PluginFileHash();
    EXPECT_EQ(hash, OpenSslSha256(fs::read_symlink("/proc/self/exe")));
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(PluginFileHash(), hash);
}

}  // namespace
}  // namespace Vantorel
