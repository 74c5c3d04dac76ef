/*
 * Checks that both generators fill a buffer and that arguments outside the supported form are
 * refused.
 */
#include "platform/win/random.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(RandomTest, BothGeneratorsFillTheirBuffersWithFreshBytes) {
    std::array<uint8_t, 32> first{}, second{}, third{};
    ASSERT_EQ(Win::BCryptGenRandom(nullptr, first.data(), 32, Win::BCRYPT_USE_SYSTEM_PREFERRED_RNG),
              Win::STATUS_SUCCESS);
    ASSERT_EQ(Win::BCryptGenRandom(nullptr, second.data(), 32, Win::BCRYPT_USE_SYSTEM_PREFERRED_RNG),
              Win::STATUS_SUCCESS);
    ASSERT_TRUE(Win::SystemFunction036(third.data(), 32));
    // The first buffer began as zeros, so a call that reported success without writing would leave
    // it equal to this.
    const std::array<uint8_t, 32> zero{};
    EXPECT_NE(first, zero);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
}

TEST(RandomTest, OnlyTheSystemPreferredGeneratorIsKnown) {
    uint8_t byte = 0;
    EXPECT_EQ(Win::BCryptGenRandom(nullptr, &byte, 1, 0), Win::STATUS_INVALID_PARAMETER);
    // A non-null handle is enough here: it is compared with null and not dereferenced.
    auto* someAlgorithm = reinterpret_cast<Win::BCRYPT_ALG_HANDLE>(&byte);
    EXPECT_EQ(Win::BCryptGenRandom(someAlgorithm, &byte, 1, Win::BCRYPT_USE_SYSTEM_PREFERRED_RNG),
              Win::STATUS_INVALID_HANDLE);
    // Null with a size of 4 is refused; null with size 0 would pass the check.
    EXPECT_EQ(Win::BCryptGenRandom(nullptr, nullptr, 4, Win::BCRYPT_USE_SYSTEM_PREFERRED_RNG),
              Win::STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(Win::SystemFunction036(nullptr, 4));
}

}  // namespace
