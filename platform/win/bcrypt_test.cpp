/*
 * Checks SHA-256 against known digests with the text fed in pieces of different sizes, and the
 * frame skipping of RtlCaptureStackBackTrace. The Sha256 helper walks the whole chain from opening
 * the algorithm to closing it, and on the way also checks a finish with a wrong size and data sent
 * after the finish.
 */
#include "platform/win/bcrypt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/stack_trace.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    // Two hex digits and the terminating zero.
    char digit[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digit, sizeof digit, "%02x", bytes[i]);
        text += digit;
    }
    return text;
}

// Hashes the text in pieces of `piece` bytes.
std::string Sha256(const std::string& text, size_t piece) {
    Win::BCRYPT_ALG_HANDLE algorithm = nullptr;
    Win::BCRYPT_HASH_HANDLE hash = nullptr;
    EXPECT_EQ(Win::BCryptOpenAlgorithmProvider(&algorithm, Win::BCRYPT_SHA256_ALGORITHM, nullptr, 0), Win::STATUS_SUCCESS);
    EXPECT_EQ(Win::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), Win::STATUS_SUCCESS);
    // An empty text skips the loop, so its digest comes from a hash that was given no data. "abc"
    // takes three calls with pieces of 1 and one call with a piece of 3.
    for (size_t at = 0; at < text.size(); at += piece) {
        std::string part = text.substr(at, piece);
        EXPECT_EQ(Win::BCryptHashData(hash, reinterpret_cast<const uint8_t*>(part.data()),
                                      static_cast<uint32_t>(part.size()), 0),
                  Win::STATUS_SUCCESS);
    }
    uint8_t digest[32];
    // One byte short. The successful finish on the next line shows that this refusal did not use
    // up the hash.
    EXPECT_EQ(Win::BCryptFinishHash(hash, digest, 31, 0), Win::STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Win::BCryptFinishHash(hash, digest, 32, 0), Win::STATUS_SUCCESS);
    EXPECT_EQ(Win::BCryptHashData(hash, digest, 1, 0), Win::STATUS_INVALID_HANDLE);  // finished
    Win::BCryptDestroyHash(hash);
    Win::BCryptCloseAlgorithmProvider(algorithm, 0);
    return Hex(digest, sizeof digest);
}

TEST(BCryptTest, Sha256MatchesTheStandardVectorsInAnyPieces) {
    EXPECT_EQ(Sha256("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(BCryptTest, OnlySha256IsKnown) {
    Win::BCRYPT_ALG_HANDLE algorithm = nullptr;
    EXPECT_EQ(Win::BCryptOpenAlgorithmProvider(&algorithm, u"MD5", nullptr, 0), Win::STATUS_NOT_FOUND);
    // A failed open leaves the caller's handle untouched.
    EXPECT_EQ(algorithm, nullptr);
}

// Kept out of line so that it has a frame of its own. The two captures are made at different
// addresses inside it, so their innermost frames differ; from its caller outwards the frames are
// the same, which is what the test compares.
__attribute__((noinline)) void CaptureTwice(void** all, uint16_t* allCount, void** skipped, uint16_t* skippedCount) {
    *allCount = Win::RtlCaptureStackBackTrace(0, 8, all, nullptr);
    *skippedCount = Win::RtlCaptureStackBackTrace(1, 8, skipped, nullptr);
}

TEST(StackTraceTest, SkipsTheFramesAskedFor) {
    void* all[8];
    void* skipped[8];
    uint16_t allCount = 0;
    uint16_t skippedCount = 0;
    CaptureTwice(all, &allCount, skipped, &skippedCount);
    // The arrays are not initialised, so the counts must be known to cover skipped[0] and all[1]
    // before these are read.
    ASSERT_GE(allCount, 2);
    ASSERT_GE(skippedCount, 1);
    EXPECT_EQ(skipped[0], all[1]);  // the caller of CaptureTwice, seen from both
    // With room for no frames the count is 0.
    EXPECT_EQ(Win::RtlCaptureStackBackTrace(0, 0, all, nullptr), 0);
}

}  // namespace
