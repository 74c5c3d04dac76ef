#include "launcher/app/utf8.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(Utf8Lossy, KeepsWellFormedText) {
    std::string text = "plain \xD0\xB9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(utf8_lossy(text), text);
}

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubpartOnce) {
    const std::string kFffd = "\xEF\xBF\xBD";
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"a\xFF" "b", "a" + kFffd + "b"},
        {"\xC0\xAF", kFffd + kFffd},                  // overlong lead is no lead at all
        {"\xE2\x82", kFffd},                          // cut-off sequence: one replacement
        {"\xE2\x82" "A", kFffd + "A"},                // the breaking byte is kept
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},      // a surrogate is never valid
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
        {"\xF0\x9F\x98", kFffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.input), c.expected);
    }
}

TEST(AppendUtf8, EncodesEveryLength) {
    std::string out;
    for (char32_t cp : {U'A', U'\u0439', U'\u20AC', U'\U0001F600'}) {
        append_utf8(out, cp);
    }
    EXPECT_EQ(out, "A\xD0\xB9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace util
