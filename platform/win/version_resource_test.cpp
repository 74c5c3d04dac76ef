/*
 * Checks the compile-time writer against fixed offsets, and the reader against the writer's
 * output. One constant block for version 2.5 with two texts serves the first three tests, which
 * read it raw, embed it in other bytes and damage it. The last test builds its own oversized
 * block.
 */
#include "platform/win/version_resource.h"

#include <gtest/gtest.h>

namespace {

constexpr Win::VersionBlock kGameBlock =
    Win::BuildVersionBlock(2, 5, std::array<Win::VersionString, 2>{{{"FileDescription", "Game"}, {"ProductVersion", "2.5"}}});

TEST(VersionResourceTest, TheWrittenBlockHasTheWindowsLayout) {
    std::string_view block = kGameBlock.View();
    ASSERT_GT(block.size(), 100u);
    auto word = [&block](size_t at) { return unsigned(static_cast<unsigned char>(block[at]) | static_cast<unsigned char>(block[at + 1]) << 8); };
    EXPECT_EQ(word(0), block.size()) << "the root's length covers the whole block";
    EXPECT_EQ(word(2), 52u) << "VS_FIXEDFILEINFO";
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    EXPECT_EQ(block.substr(6, 4), std::string_view("V\0S\0", 4));
    // The key "VS_VERSION_INFO" and its zero end at 6 + 32 = 38, padded to 40: the fixed
    // information starts with its signature there.
    EXPECT_EQ(block.substr(40, 4), std::string_view("\xBD\x04\xEF\xFE", 4));
    // The signature and structure version fill 40 to 47. Each version is a little-endian dword
    // with the major number in its upper half, so the minor word comes first.
    EXPECT_EQ(word(48), 5u) << "file version minor";
    EXPECT_EQ(word(50), 2u) << "file version major";
    EXPECT_EQ(word(56), 5u) << "product version minor";
    EXPECT_EQ(word(58), 2u) << "product version major";
}

TEST(VersionResourceTest, TextsAreFoundAmongAProgramsBytes) {
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // escape.
    std::string program = "\x7F" "ELF and some code";
    program += std::string(3, '\0');  // the block need not be aligned in the file
    program += kGameBlock.View();
    program += "more code";
    EXPECT_EQ(Win::QueryVersionString(program, "ProductVersion"), "2.5");
    EXPECT_EQ(Win::QueryVersionString(program, "FileDescription"), "Game");
    EXPECT_EQ(Win::QueryVersionString(program, "CompanyName"), std::nullopt);
}

TEST(VersionResourceTest, DamagedOrMissingBlocksGiveNothing) {
    std::string block(kGameBlock.View());
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string longer = block;
    // The block is 316 bytes, 0x13C, so this low byte turns the root's length into 0x1FF, or 511.
    longer[0] = char(0xFF);  // the root claims more bytes than there are
    // The wanted text lies before the cut, but the root still claims 316 bytes with only 296 left,
    // so the whole block is refused.
    std::string cut = block.substr(0, block.size() - 20);
    const Case cases[] = {
        {"no block", "just a program"},
        {"a length beyond the file", longer},
        {"a cut block", cut},
        {"only the key", std::string("\0\0\0\0\0\0", 6) + block.substr(6, 32)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win::QueryVersionString(c.bytes, "ProductVersion"), std::nullopt) << c.what;
    }
}

TEST(VersionResourceTest, TextsThatDoNotFitGiveNoBlock) {
    // The value's 500 digits take 1000 bytes in UTF-16; with the structures before them that
    // exceeds the 1024 bytes of a block.
    constexpr Win::VersionBlock tooLong = Win::BuildVersionBlock(
        1, 0, std::array<Win::VersionString, 1>{{{"Comments", std::string_view(
            "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
            "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
            "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
            "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
            "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789")}}});
    EXPECT_EQ(tooLong.size, 0u);
}

}  // namespace
