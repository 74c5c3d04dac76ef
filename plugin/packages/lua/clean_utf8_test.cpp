#include "plugin/packages/lua/clean_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Scripting {
namespace {

struct Case {
    std::string bytes;
    bool clean;
};

class CleanUtf8Test : public testing::TestWithParam<Case> {};

TEST_P(CleanUtf8Test, JudgesTheBytes) {
    EXPECT_EQ(IsCleanUtf8(GetParam().bytes), GetParam().clean);
}

INSTANTIATE_TEST_SUITE_P(Table, CleanUtf8Test, testing::Values(
    Case{"", true},
    Case{"plain text", true},
    Case{"tab\tline\nreturn\r", true},
    Case{"\xC3\xA9", true},                       // é
    Case{"\xE2\x82\xAC", true},                   // €
    Case{"\xF0\x9F\x98\x80", true},               // U+1F600
    Case{"\xF4\x8F\xBF\xBF", true},               // U+10FFFF
    Case{"\xED\x9F\xBF", true},                   // U+D7FF, just below the surrogates
    Case{"\xC0\x80", false},                      // overlong zero
    Case{"\xE0\x9F\xBF", false},                  // overlong three-byte form
    Case{"\xF0\x8F\xBF\xBF", false},              // overlong four-byte form
    Case{"\xED\xA0\x80", false},                  // surrogate D800
    Case{"\xED\xBF\xBF", false},                  // surrogate DFFF
    Case{"\xF4\x90\x80\x80", false},              // above U+10FFFF
    Case{"\x80", false},                          // continuation where a character starts
    Case{"\xE2\x82", false},                      // cut off by the end
    Case{"\xE2\x82x", false},                     // cut off by an ASCII byte
    Case{"\xF8\x88\x80\x80\x80", false},          // lead byte 11111xxx
    Case{std::string("a\0b", 3), false},
    Case{"a\x1b" "b", false},
    Case{"a\x7f" "b", false},
    Case{"a\x01", false}));

}  // namespace
}  // namespace Vantorel::Scripting
