/*
 * Checks the conversions in both directions, first on valid ASCII, Cyrillic and surrogate-pair
 * texts, then on broken sequences.
 */
#include "platform/win/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, ConvertsBetweenUtf8AndUtf16) {
    EXPECT_EQ(Win::Widen("Vantorel.Red4Ext"), u"Vantorel.Red4Ext");
    EXPECT_EQ(Win::Widen("Привет"), u"Привет");
    EXPECT_EQ(Win::Widen("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
    EXPECT_EQ(Win::Narrow(u"\xD83D\xDE00 ok"), "\xF0\x9F\x98\x80 ok");
    EXPECT_EQ(Win::Narrow(Win::Widen("Z:\\Игры\\Cyberpunk 2077")), "Z:\\Игры\\Cyberpunk 2077");
}

TEST(TextTest, InvalidSequencesBecomeTheReplacementCharacter) {
    EXPECT_EQ(Win::Widen("a\xC3"), u"a\uFFFD");          // cut short
    EXPECT_EQ(Win::Widen("\xC0\xAF"), u"\uFFFD");         // overlong
    // These bytes decode to 0xD800. All three are consumed before the range check, so a single
    // replacement comes out, not three.
    EXPECT_EQ(Win::Widen("\xED\xA0\x80"), u"\uFFFD");     // encoded surrogate
    EXPECT_EQ(Win::Narrow(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}

}  // namespace
