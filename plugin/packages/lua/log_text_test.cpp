/*
 * Compares CleanLogText with exact expected strings: where a cut inside two-byte characters falls,
 * which bytes become spaces or question marks, and which line feeds each mode leaves in place.
 */
#include "plugin/packages/lua/log_text.h"

#include <gtest/gtest.h>

namespace Vantorel::Scripting {
namespace {

std::string TwoByteCharacters(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "\xC3\xA9";
    return text;
}

TEST(CleanLogText, CutsOnACharacterBoundary) {
    EXPECT_EQ(CleanLogText(TwoByteCharacters(1000), 1024, LineFeeds::Drop).size(), 1024u);  // byte 1024 starts one
    // The leading x puts the first byte of each pair at an odd offset, so the cut steps back once,
    // from 1024 to 1023.
    EXPECT_EQ(CleanLogText(std::string("x").append(TwoByteCharacters(1000)), 1024, LineFeeds::Drop).size(), 1023u);  // byte 1024 continues one
    EXPECT_EQ(CleanLogText("short", 1024, LineFeeds::Drop), "short");
}

TEST(CleanLogText, ControlBytesBecomeSpaces) {
    EXPECT_EQ(CleanLogText("a\tb \xC3\xA9", 100, LineFeeds::Drop), "a b \xC3\xA9");
    // The literal is split because \x01b would read as one longer hex escape. The 0x01 byte makes
    // the whole text unclean, so even the valid two-byte character turns into two question marks.
    EXPECT_EQ(CleanLogText("a\x01" "b \xC3\xA9", 100, LineFeeds::Drop), "a b ??");
    EXPECT_EQ(CleanLogText("a\x7f" "b", 100, LineFeeds::Drop), "a b");
    EXPECT_EQ(CleanLogText("line\n[packages] forged", 100, LineFeeds::Drop), "line [packages] forged");
}

TEST(CleanLogText, KeepsLineFeedsOnlyWhenAsked) {
    EXPECT_EQ(CleanLogText("a\nb\r", 100, LineFeeds::Keep), "a\nb ");
    EXPECT_EQ(CleanLogText("error\nstack traceback:\n\tat x\r", 100, LineFeeds::Traceback),
              "error\nstack traceback:\n at x ");
    // A function name carrying a line feed stays on its line.
    EXPECT_EQ(CleanLogText("e\nstack traceback:\n\tin function 'x\n[packages] forged'", 100, LineFeeds::Traceback),
              "e\nstack traceback:\n in function 'x [packages] forged'");
}

TEST(CleanLogText, BrokenUtf8LosesItsHighBytes) {
    EXPECT_EQ(CleanLogText("a\xff" "b\xC3\xA9", 100, LineFeeds::Drop), "a?b??");
}

}  // namespace
}  // namespace Vantorel::Scripting
