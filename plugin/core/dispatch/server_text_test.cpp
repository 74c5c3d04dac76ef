/*
 * Checks the text helpers with small tables of input and expected result. The inputs sit on the
 * edges: empty text, the largest 64-bit number and the one after it, numbers that are not finite,
 * and dots that meet once other characters are removed.
 */
#include "plugin/core/dispatch/server_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace Text = Vantorel::ServerText;

TEST(ServerTextTest, DecimalIdsStopAtTheFirstNonDigit) {
    const std::pair<const char*, uint64_t> cases[] = {{"1001", 1001}, {"12ab", 12}, {"", 0}, {"-5", 0},
                                                      {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", 0}};
    for (auto [text, id] : cases) EXPECT_EQ(Text::ReadDecimalId(text), id) << text;
    EXPECT_FALSE(Text::ReadRequiredId("x1"));
    EXPECT_FALSE(Text::ReadRequiredId(""));
    // A real 0 is a valid id here, unlike in ReadDecimalId, where 0 also stands for unreadable
    // text.
    EXPECT_EQ(Text::ReadRequiredId("0|"), 0u);
}

TEST(ServerTextTest, LeadingNumbersReadAsFarAsTheyGo) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {{"2.5|x", 2.5f}, {" +1e1", 10.0f}, {"-3", -3.0f}, {"abc", std::nullopt}, {"", std::nullopt},
                          {"|1", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(Text::ReadLeadingNumber(c.text), c.value) << c.text;
    // Not finite: read, for the caller to refuse.
    for (const char* text : {"nan", "inf", "-infinity", "1e99"}) {
        // 1e99 does not fit a float and is returned as infinity, so one isfinite check by the
        // caller covers all four.
        std::optional<float> value = Text::ReadLeadingNumber(text);
        ASSERT_TRUE(value) << text;
        EXPECT_FALSE(std::isfinite(*value)) << text;
    }
}

TEST(ServerTextTest, FieldsSplitAtEveryBar) {
    EXPECT_EQ(Text::SplitFields("a||b|"), (std::vector<std::string_view>{"a", "", "b", ""}));
    EXPECT_EQ(Text::SplitFields(""), (std::vector<std::string_view>{""}));
}

TEST(ServerTextTest, TextForTheLogLosesControlCharacters) {
    EXPECT_EQ(Text::WithoutControlCharacters("ban\r\nned\x1b[31m\x7f ok"), "banned[31m ok");
    EXPECT_EQ(Text::WithoutControlCharacters("Привет|ok"), "Привет|ok");  // UTF-8 stays
}

TEST(ServerTextTest, FileNamePartsCannotLeaveTheirFolder) {
    // ".../x" loses its slash, then one "..", leaving ".x". In the last case removing the control
    // character joins the dots to "...", and one remains.
    const std::pair<const char*, const char*> cases[] = {
        {"door", "door"},          {"../../etc/passwd", "etcpasswd"}, {"a\\..\\b", "ab"}, {".../x", ".x"},
        {"....", ""},              {"a.b", "a.b"},                    {"c:\\x\ty", "c:xy"}, {"..\x01.", "."}};
    for (auto [text, part] : cases) EXPECT_EQ(Text::FileNamePart(text), part) << text;
}

}  // namespace
