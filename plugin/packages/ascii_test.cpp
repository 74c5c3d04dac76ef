/*
 * Pins down the exact edges of the text rules: which numbers, letters and key lengths are
 * accepted, and which near misses are refused. The decimal cases run from a table, the others as
 * direct calls.
 */
#include "plugin/packages/ascii.h"

#include <gtest/gtest.h>

namespace Vantorel::Packages {
namespace {

TEST(ParseDecimal, FollowsTheDecimalRule) {
  struct Case {
    std::string_view text;
    std::uint64_t maximum;
    bool valid;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"0", 10, true, 0},
      {"7", 10, true, 7},
      {"10", 10, true, 10},
      {"11", 10, false, 0},
      {"", 10, false, 0},
      {"01", 10, false, 0},
      {"00", 10, false, 0},
      {"-1", 10, false, 0},
      {"+1", 10, false, 0},
      {"1 ", 10, false, 0},
      {"4294967295", 4294967295u, true, 4294967295u},
      {"4294967296", 4294967295u, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},
      {"100000000000000000000", UINT64_MAX, false, 0},  // 21 digits
      {"33554432", 33554432, true, 33554432},
      {"33554433", 33554432, false, 0},
  };
  for (const Case& c : cases) {
    // Starts at 99, which no valid case expects, so a success that failed to write the value would
    // show.
    std::uint64_t value = 99;
    EXPECT_EQ(ParseDecimal(c.text, c.maximum, value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The characters @ [ ` { stand directly beside the letter ranges, so a range test off by one would
// change them. Bytes above 0x7F must pass through as well.
TEST(ToLowerAscii, ChangesOnlyAsciiCapitals) {
  EXPECT_EQ(ToLowerAscii("Index.HTML-Z_@[`{\x80\xC3\x84"), "index.html-z_@[`{\x80\xC3\x84");
}

TEST(ToHex, WritesLowerCaseHighNibbleFirst) {
  const Bytes bytes = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(ToHex(bytes), "000fa0ff");
  EXPECT_EQ(ToHex({}), "");
}

// 64 digits make 32 bytes, and index 31 is the last, so the whole text was read. The refused texts
// are one digit short, one too long, and of the right length with a bad last digit.
TEST(PublicKeyFromHex, ReadsExactly64HexDigits) {
  const std::string hex(64, 'A');
  ASSERT_TRUE(PublicKeyFromHex(hex).has_value());
  EXPECT_EQ((*PublicKeyFromHex(hex))[31], 0xAA);
  EXPECT_FALSE(PublicKeyFromHex(hex.substr(1)));
  EXPECT_FALSE(PublicKeyFromHex(hex + "0"));
  EXPECT_FALSE(PublicKeyFromHex(std::string(63, 'a') + "g"));
}

}  // namespace
}  // namespace Vantorel::Packages
