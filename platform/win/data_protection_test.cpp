/*
 * Checks sealing and opening through the public calls, each test on a temporary machine. Protect
 * and Unprotect wrap the blob handling, so the tests compare plain strings, with no value standing
 * for a failed call. The error code is then read from GetLastError.
 */
#include "platform/win/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/win/known_folders.h"
#include "platform/win/temporary_machine.h"

namespace {

// The blob points into the string, which must outlive it and keep its size meanwhile.
Win::DATA_BLOB BlobOf(std::string& bytes) {
    return {static_cast<Win::DWORD>(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data())};
}

// Takes its strings by value because the blob needs writable bytes. Empty entropy is passed as a
// null blob.
std::optional<std::string> Protect(std::string plain, std::string entropy = "") {
    Win::DATA_BLOB in = BlobOf(plain);
    Win::DATA_BLOB extra = BlobOf(entropy);
    Win::DATA_BLOB out;
    if (!Win::CryptProtectData(&in, entropy.empty() ? nullptr : &extra, Win::CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return std::nullopt;
    }
    // Copies the bytes out before the call's own memory is freed.
    std::string sealed(reinterpret_cast<const char*>(out.pbData), out.cbData);
    Win::LocalFree(out.pbData);
    return sealed;
}

std::optional<std::string> Unprotect(std::string sealed, std::string entropy = "") {
    Win::DATA_BLOB in = BlobOf(sealed);
    Win::DATA_BLOB extra = BlobOf(entropy);
    Win::DATA_BLOB out;
    if (!Win::CryptUnprotectData(&in, entropy.empty() ? nullptr : &extra, 0, &out)) return std::nullopt;
    std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
    Win::LocalFree(out.pbData);
    return plain;
}

TEST(DataProtectionTest, SealedBytesOpenAgainAndHideTheirContent) {
    Win::TemporaryMachine machine;
    // The empty text covers a blob that is nothing but its header; the 5000 bytes cover a longer
    // one.
    for (std::string plain : {std::string("login-token-0123456789"), std::string(), std::string(5000, 'z')}) {
        std::optional<std::string> sealed = Protect(plain);
        ASSERT_TRUE(sealed);
        if (!plain.empty()) {
            // Looks for the first 8 characters, here "login-to", anywhere in the sealed bytes.
            EXPECT_EQ(sealed->find(plain.substr(0, 8)), std::string::npos);
        }
        EXPECT_EQ(Unprotect(*sealed), plain);
        EXPECT_NE(Protect(plain), sealed);  // a fresh nonce every time
    }
}

TEST(DataProtectionTest, ChangedBytesOtherEntropyAndAnotherUsersKeyFail) {
    // Declared outside the block so that the blob outlives the first machine and can be tried on
    // the second.
    std::optional<std::string> sealed;
    {
        Win::TemporaryMachine machine;
        sealed = Protect("secret", "entropy");
        ASSERT_TRUE(sealed);
        EXPECT_EQ(Unprotect(*sealed, "entropy"), "secret");
        std::string changed = *sealed;
        // Flips one bit of the last ciphertext byte. The blob keeps its mark and its 38 bytes, so
        // only the tag check can refuse it.
        changed.back() ^= 1;
        // The other four are shorter than the 32-byte header and fail before the key is read.
        const std::string wrong[] = {changed, sealed->substr(0, 20), "VDP1", "plain text token", ""};
        for (const std::string& bytes : wrong) {
            EXPECT_FALSE(Unprotect(bytes, "entropy")) << bytes.size();
            EXPECT_EQ(Win::GetLastError(), Win::ERROR_INVALID_DATA);
        }
        EXPECT_FALSE(Unprotect(*sealed, "other"));
        EXPECT_FALSE(Unprotect(*sealed));
    }
    // A new machine has a profile without this key, so it creates its own and the tag no longer
    // matches.
    Win::TemporaryMachine otherMachine;
    EXPECT_FALSE(Unprotect(*sealed, "entropy"));
}

TEST(DataProtectionTest, TheUserKeyIsAFileOfTheUserAlone) {
    Win::TemporaryMachine machine;
    // The key file does not exist until a first call needs it.
    ASSERT_TRUE(Protect("x"));
    std::optional<std::string> appData = Win::SHGetKnownFolderPath(Win::KnownFolder::RoamingAppData);
    ASSERT_TRUE(appData);
    std::optional<std::filesystem::path> key = Win::ToHostPath(*appData + "\\Microsoft\\Protect\\vantorel-user.key");
    ASSERT_TRUE(key);
    struct stat info;
    ASSERT_EQ(stat(key->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The file holds the raw key and nothing else.
    EXPECT_EQ(info.st_size, 32);
}

TEST(DataProtectionTest, OnlyTheUserScopeIsKnown) {
    Win::TemporaryMachine machine;
    std::string plain = "x";
    Win::DATA_BLOB in = BlobOf(plain);
    Win::DATA_BLOB out;
    // A flag bit outside the accepted one must be refused, not ignored.
    constexpr Win::DWORD kLocalMachine = 0x4;
    EXPECT_FALSE(Win::CryptProtectData(&in, nullptr, kLocalMachine, &out));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Win::CryptProtectData(nullptr, nullptr, 0, &out));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_INVALID_PARAMETER);
}

}  // namespace
