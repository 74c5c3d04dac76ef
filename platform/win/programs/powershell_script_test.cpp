/*
 * Checks how ScriptReader reads quotes, words and numbers, and where it stands after each step.
 * The word test takes one reader through a text in order, so a step depends on where the one
 * before it stopped.
 */
#include "platform/win/programs/powershell_script.h"

#include <gtest/gtest.h>

namespace Win {
namespace {

TEST(PowerShellScript, SingleQuotedLiteralsReadAsPowerShellReadsThem) {
    struct Case {
        const char* script;
        std::optional<std::string> literal;
        const char* rest;
    };
    // Some strings are split before the letter b because a hex escape takes in every hex digit
    // that follows, and b is one.
    const Case cases[] = {
        {"'plain' x", "plain", " x"},
        {"'it''s'", "it's", ""},
        {"''", "", ""},
        {"'a\xE2\x80\x99\xE2\x80\x99" "b'", "a\xE2\x80\x99" "b", ""},           // a doubled typographic quote
        {"'a\xE2\x80\x98" "b'", "a", "b'"},                                   // a lone one ends the literal
        {"\xE2\x80\x9Bopened by U+201B'", "opened by U+201B", ""},
        {"'mixed '\xE2\x80\x9A pair'", "mixed \xE2\x80\x9A pair", ""},     // any two quotes are one
        {"'unclosed", std::nullopt, "'unclosed"},
        {"plain", std::nullopt, "plain"},
    };
    for (const Case& c : cases) {
        ScriptReader reader(c.script);
        EXPECT_EQ(reader.Literal(), c.literal) << c.script;
        // For a failed literal the rest is the whole input, which shows that nothing was consumed.
        EXPECT_TRUE(reader.Expect(c.rest) && reader.AtEnd()) << c.script;
    }
}

TEST(PowerShellScript, WordsAndNumbersMatchExactly) {
    ScriptReader reader("Get-Process -ne 1234 }");
    EXPECT_FALSE(reader.Expect("get-process"));
    EXPECT_TRUE(reader.Expect("Get-Process -ne "));
    EXPECT_EQ(reader.Number(), 1234u);
    EXPECT_FALSE(reader.Number());
    EXPECT_TRUE(reader.Expect(" }"));
    EXPECT_TRUE(reader.AtEnd());
    // About 10^20, above the 64-bit maximum of about 1.8 * 10^19.
    EXPECT_FALSE(ScriptReader("99999999999999999999").Number());
}

}  // namespace
}  // namespace Win
