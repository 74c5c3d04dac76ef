/*
 * Pins down what Lex yields for well-formed scripts and which malformed numbers it reports.
 * LexClean is the shared helper: it lexes a text, requires an empty diagnostics list and hands
 * back the tokens, which the tests then check by index for kind, text, position or value. The
 * malformed numbers go to Lex directly, because there diagnostics are expected.
 */
#include "platform/scriptsyntax/lexer.h"

#include <gtest/gtest.h>

namespace {

using Reds::TokenKind;

std::vector<Reds::Token> LexClean(std::string_view text) {
    std::vector<Reds::Diagnostic> diagnostics;
    auto tokens = Reds::Lex(text, "t.reds", diagnostics);
    EXPECT_TRUE(diagnostics.empty()) << text;
    return tokens;
}

// Columns count code points; a tab is one column; lines start at 1.
TEST(LexerTest, PositionsCountCodePoints) {
    auto tokens = LexClean("\"Кайзен\" x\n\t\"日本\"y /* é\né */ z");
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[1].text, "x");
    EXPECT_EQ(tokens[1].position, (Reds::Position{1, 10}));
    EXPECT_EQ(tokens[2].position, (Reds::Position{2, 2}));
    EXPECT_EQ(tokens[3].position, (Reds::Position{2, 6}));
    EXPECT_EQ(tokens[4].position, (Reds::Position{3, 6}));
    EXPECT_EQ(tokens[5].kind, TokenKind::End);
}

TEST(LexerTest, TellsOperatorsKeywordsAndAnnotations) {
    auto tokens = LexClean("-> += == <= && || @wrapMethod let lettuce a.b");
    std::vector<std::pair<TokenKind, std::string>> expected = {
        {TokenKind::Punct, "->"},     {TokenKind::Punct, "+="},     {TokenKind::Punct, "=="},
        {TokenKind::Punct, "<="},     {TokenKind::Punct, "&&"},     {TokenKind::Punct, "||"},
        {TokenKind::Annotation, "wrapMethod"}, {TokenKind::Keyword, "let"}, {TokenKind::Identifier, "lettuce"},
        {TokenKind::Identifier, "a"}, {TokenKind::Punct, "."},      {TokenKind::Identifier, "b"},
    };
    ASSERT_EQ(tokens.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].text, expected[i].second) << i;
    }
}

TEST(LexerTest, ReadsNumbersAtTheirLimits) {
    auto tokens = LexClean("0 9223372036854775807 9223372036854775808 0xFFFFFFFFFFFFFFFF 1.25 3e2");
    EXPECT_EQ(tokens[1].integer, INT64_MAX);
    EXPECT_EQ(tokens[2].integer, INT64_MIN);  // only as the operand of a minus
    EXPECT_EQ(tokens[3].integer, -1);
    EXPECT_EQ(tokens[4].kind, TokenKind::Float);
    EXPECT_DOUBLE_EQ(tokens[5].number, 300.0);

    std::vector<Reds::Diagnostic> diagnostics;
    // One diagnostic per token: a decimal too large for 64 bits, a prefix with no digits, and 17
    // hex digits that need 65 bits.
    Reds::Lex("99999999999999999999 0x 0x1FFFFFFFFFFFFFFFF", "t.reds", diagnostics);
    EXPECT_EQ(diagnostics.size(), 3u);
}

}  // namespace
