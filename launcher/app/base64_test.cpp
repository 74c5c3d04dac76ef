/*
 * Checks both encoders and the decoder against known texts, a round trip over all 256 byte values,
 * and malformed texts that must be refused.
 */
#include "launcher/app/base64.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(Base64Test, EncodesTheStandardVectorsBothWays) {
    struct Case {
        std::string_view bytes;
        std::string_view standard;
        std::string_view url;
    };
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/", "-_-_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.standard);
        EXPECT_EQ(base64url_encode(c.bytes), c.url);
        EXPECT_EQ(base64_decode(c.standard), std::string(c.bytes));
    }
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
    EXPECT_EQ(base64_decode(base64_encode(every_byte)), every_byte);
    // 24 bytes are 8 full groups, so 32 characters come out with no padding to leave off.
    EXPECT_EQ(base64url_encode(std::string(24, '\xff')).size(), 32u);
}

TEST(Base64Test, RefusesTextsThatNoBytesEncodeTo) {
    // Among them are wrong lengths, misplaced padding, the URL-safe alphabet and white space.
    // "Zm9=" has a valid shape, but its last character carries bits that the padding drops.
    for (std::string_view bad : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "-_-_", "Zm9v\n", "Zg==Zg==", "====", "Zm 9"}) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

}  // namespace
}  // namespace util
