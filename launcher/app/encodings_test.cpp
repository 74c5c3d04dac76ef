#include "launcher/app/encodings.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(UrlEncode, KeepsUnreservedBytesAndEncodesTheRest) {
    EXPECT_EQ(url_encode("a b&c"), "a%20b%26c");
    EXPECT_EQ(url_encode("~*'()-_.!"), "~*'()-_.!");
    EXPECT_EQ(url_encode("\xD0\xB9"), "%D0%B9");
    EXPECT_EQ(url_encode("a/b?c=d#e"), "a%2Fb%3Fc%3Dd%23e");
    EXPECT_EQ(url_encode(""), "");
}

TEST(PsQuote, DoublesEverySingleQuoteKindPowerShellKnows) {
    EXPECT_EQ(ps_quote("it's"), "'it''s'");
    EXPECT_EQ(ps_quote(""), "''");
    // U+2018, U+2019, U+201A, U+201B close a PowerShell literal like the ASCII quote.
    EXPECT_EQ(ps_quote("a\xE2\x80\x98" "b\xE2\x80\x99" "c\xE2\x80\x9A" "d\xE2\x80\x9B"),
              "'a\xE2\x80\x98\xE2\x80\x98" "b\xE2\x80\x99\xE2\x80\x99" "c\xE2\x80\x9A\xE2\x80\x9A"
              "d\xE2\x80\x9B\xE2\x80\x9B'");
    // Double quotes and other punctuation are plain characters inside a single-quoted literal.
    EXPECT_EQ(ps_quote("\"$x\xE2\x80\x9C"), "'\"$x\xE2\x80\x9C'");
}

}  // namespace
}  // namespace util
