#pragma once
// The tokens of the script language. String literals arrive decoded; an interpolated string
// keeps its literal pieces and the source of each embedded expression, which the parser reads
// with a lexer of its own started at that expression's position.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scriptsyntax/diagnostic.h"

namespace Reds {

enum class TokenKind {
    End,
    Identifier,
    Keyword,
    Annotation,  // "@name"; text is the name
    Integer,
    Float,
    String,        // "..."
    NameString,    // n"..."
    TweakString,   // t"..."
    ResourceString,  // r"..."
    Interpolated,  // s"...\(e)..."
    Punct,         // operators and punctuation; text is the spelling
};

struct Interpolation {
    std::string source;  // the expression between "\(" and ")"
    Position position;   // where that source starts
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    Position position;
    int64_t integer = 0;
    double number = 0;
    std::vector<std::string> pieces;             // Interpolated: literal text, one more than expressions
    std::vector<Interpolation> interpolations;  // Interpolated: the embedded expressions

    bool Is(TokenKind k, std::string_view spelling) const { return kind == k && text == spelling; }
    bool IsPunct(std::string_view spelling) const { return Is(TokenKind::Punct, spelling); }
    bool IsKeyword(std::string_view spelling) const { return Is(TokenKind::Keyword, spelling); }
};

// How a token is named in a message: "';'", "identifier 'foo'", "end of file".
std::string Describe(const Token& token);

}  // namespace Reds
