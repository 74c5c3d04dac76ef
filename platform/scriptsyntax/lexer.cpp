/*
 * Turns script text into a list of tokens with their positions. Lex builds a Lexer, whose Run
 * skips space and comments, then lets Next choose a reader by the first characters until the text
 * ends. The readers share one cursor, a byte offset and a line and column that must move together.
 * Errors go to the caller's diagnostics and reading goes on after them, so one pass can report
 * several. The expressions inside an interpolated string are kept as raw source with their own
 * start position rather than split into tokens here.
 */
#include "platform/scriptsyntax/lexer.h"

#include <array>
#include <cstdio>
#include <unordered_set>

#include "platform/scriptsyntax/utf8.h"

namespace Reds {
namespace {

// Matched as whole words and with case. A word added here can no longer be an identifier in
// scripts.
constexpr std::array kKeywords = {
    "module", "import",  "class",  "struct",  "enum",     "extends", "native", "abstract", "final",
    "importonly", "public", "protected", "private", "let", "persistent", "static", "cb", "func",
    "opt",    "if",      "else",   "while",   "for",      "in",      "switch", "case",     "default",
    "break",  "continue", "return", "new",    "this",     "super",   "true",   "false",    "null",
    "as"};

// Longest first, so that "->" is not read as "-" and ">".
constexpr std::array<std::string_view, 11> kTwoCharPuncts = {"->", "+=", "-=", "*=", "/=", "==",
                                                             "!=", "<=", ">=", "&&", "||"};
// Neither table has ">>", so the end of array<ref<X>> is read as two ">" tokens. A character found
// in no table and claimed by no other reader, such as "#", is an error.
constexpr std::string_view kOneCharPuncts = "(){}[],;:.?=<>+-*/%!~&|^";

// Compares against ASCII ranges, so the result does not depend on the locale and bytes of
// multi-byte characters are refused.
bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }
// Gives -1 for anything but a hex digit, including the '\0' that Peek returns at the end, which is
// what stops the loops that call it.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one text once, front to back. It keeps a view and references, so the text, the path and
// the diagnostics must outlive it.
class Lexer {
public:
    Lexer(std::string_view text, const std::string& path, std::vector<Diagnostic>& diagnostics, Position start)
        : text_(text), path_(path), diagnostics_(diagnostics), position_(start) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        tokens.reserve(text_.size() / 6 + 1);  // about one token in six bytes of script
        for (;;) {
            SkipSpaceAndComments();
            if (AtEnd()) break;
            // Next consumes at least one character whether or not it succeeds; without that this
            // loop would not end. An empty result means that an error was reported and there is no
            // token to add.
            std::optional<Token> token = Next();
            if (token) tokens.push_back(std::move(*token));
        }
        // The closing token sits just past the last character, so the list has an element even for
        // an empty text.
        Token end;
        end.position = position_;
        tokens.push_back(end);
        return tokens;
    }

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    // Returning '\0' past the end lets callers look ahead without checking bounds. A zero byte in
    // the text looks the same, so AtEnd has to decide where the text stops.
    char Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    // Moves one byte, not one character. For a two-byte character the first call leaves the column
    // alone, because a continuation byte follows, and the second raises it by one.
    void Advance() {
        if (AtEnd()) return;
        char c = text_[at_++];
        if (c == '\n') {
            ++position_.line;
            position_.column = 1;
            return;
        }
        // A column per code point: only the byte that ends a character moves it.
        if (AtEnd() || !IsContinuationByte(static_cast<unsigned char>(text_[at_]))) ++position_.column;
    }

    void Error(Position where, std::string text) {
        diagnostics_.push_back({path_, where, Severity::Error, "", std::move(text)});
    }

    void SkipSpaceAndComments() {
        while (!AtEnd()) {
            char c = Peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                Advance();
            } else if (c == '/' && Peek(1) == '/') {
                while (!AtEnd() && Peek() != '\n') Advance();
            } else if (c == '/' && Peek(1) == '*') {
                SkipBlockComment();
            } else {
                return;
            }
        }
    }

    void SkipBlockComment() {
        Position start = position_;
        int depth = 0;
        while (!AtEnd()) {
            if (Peek() == '/' && Peek(1) == '*') {
                ++depth;
                Advance();
                Advance();
            } else if (Peek() == '*' && Peek(1) == '/') {
                Advance();
                Advance();
                if (--depth == 0) return;
            } else {
                Advance();
            }
        }
        // Reported at the opening mark, since by now the whole rest of the text has been consumed.
        Error(start, "unterminated comment");
    }

    std::optional<Token> Next() {
        Token token;
        token.position = position_;
        char c = Peek();
        // Must come before the identifier test, which would take the prefix letter as a word. The
        // quote has to touch the letter: in n"x" it does, while in name the second character is
        // "a" and Word reads it all.
        if ((c == 'n' || c == 't' || c == 'r' || c == 's') && Peek(1) == '"') return PrefixedString(token);
        if (IsIdentifierStart(c)) return Word(token);
        if (IsDigit(c)) return Number(token);
        if (c == '"') return String(token, TokenKind::String);
        // The token's text leaves out the "@". An "@" with no letter or underscore after it falls
        // through to Punct and is reported there.
        if (c == '@' && IsIdentifierStart(Peek(1))) {
            Advance();
            token.kind = TokenKind::Annotation;
            while (IsIdentifierChar(Peek())) token.text += TakeChar();
            return token;
        }
        return Punct(token);
    }

    char TakeChar() {
        char c = Peek();
        Advance();
        return c;
    }

    // Identifiers are ASCII: no line ends, one column per byte.
    Token Word(Token token) {
        size_t end = at_;
        while (end < text_.size() && IsIdentifierChar(text_[end])) ++end;
        token.text.assign(text_.substr(at_, end - at_));
        position_.column += static_cast<uint32_t>(end - at_);
        at_ = end;
        token.kind = IsKeyword(token.text) ? TokenKind::Keyword : TokenKind::Identifier;
        return token;
    }

    // Reads hex, decimal and float literals. A sign is not part of the number: "-5" gives a "-"
    // token and then 5.
    std::optional<Token> Number(Token token) {
        std::string digits;
        bool malformed = false;
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            Advance();
            Advance();
            token.kind = TokenKind::Integer;
            uint64_t value = 0;
            bool any = false;
            while (HexValue(Peek()) >= 0) {
                // Tested before the shift: if the top four bits are in use, the shift would lose
                // them. Sixteen F digits pass, because the value before the last one equals the
                // limit; a seventeenth does not.
                malformed |= value > (UINT64_MAX >> 4);
                value = (value << 4) | static_cast<uint64_t>(HexValue(TakeChar()));
                any = true;
            }
            // Keeps the bits, so 0xFFFFFFFFFFFFFFFF is stored as -1.
            token.integer = static_cast<int64_t>(value);
            malformed |= !any;
        } else {
            while (IsDigit(Peek())) digits += TakeChar();
            bool isFloat = false;
            // The dot belongs to the number only when a digit follows; otherwise it is left to
            // become a token of its own.
            if (Peek() == '.' && IsDigit(Peek(1))) {
                isFloat = true;
                digits += TakeChar();
                while (IsDigit(Peek())) digits += TakeChar();
            }
            // An "e" without digits after it is not taken here. In "2e" it is left to the check
            // for trailing characters, which makes the number malformed.
            if ((Peek() == 'e' || Peek() == 'E') &&
                (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
                isFloat = true;
                digits += TakeChar();
                // The first call takes the "e", this one the sign or the first digit of the
                // exponent.
                digits += TakeChar();
                while (IsDigit(Peek())) digits += TakeChar();
            }
            token.kind = isFloat ? TokenKind::Float : TokenKind::Integer;
            if (isFloat) {
                token.number = std::strtod(digits.c_str(), nullptr);
            } else {
                malformed |= !ReadDecimal(digits, token.integer);
            }
        }
        // Swallows the tail of something like "12abc", so it gives one error rather than a number
        // followed by a stray identifier.
        if (IsIdentifierChar(Peek())) {
            while (IsIdentifierChar(Peek())) Advance();
            malformed = true;
        }
        // The token stands even when it is wrong, so that the parser adds no second error.
        if (malformed) Error(token.position, "malformed or too large number");
        return token;
    }

    static bool ReadDecimal(const std::string& digits, int64_t& out) {
        uint64_t value = 0;
        for (char d : digits) {
            uint64_t next = value * 10 + static_cast<uint64_t>(d - '0');
            // The first test catches overflow in the multiplication, the second in adding the
            // digit. 18446744073709551615 passes, since the value before its last digit equals the
            // limit; ending in 6 it would wrap to 0 and be refused.
            if (value > UINT64_MAX / 10 || next < value) return false;
            value = next;
        }
        // The bits of any Uint64: the literal's type decides whether it fits.
        out = static_cast<int64_t>(value);
        return true;
    }

    // The token's position was set before the prefix was taken, so errors point at the prefix
    // letter. Next lets in just n, t, r and s, which leaves s for the last arm.
    std::optional<Token> PrefixedString(Token token) {
        char prefix = TakeChar();
        TokenKind kind = prefix == 'n'   ? TokenKind::NameString
                         : prefix == 't' ? TokenKind::TweakString
                         : prefix == 'r' ? TokenKind::ResourceString
                                         : TokenKind::Interpolated;
        return String(token, kind);
    }

    // Reads from the opening quote to the closing one. False (after a diagnostic) when the
    // literal does not end on its line.
    std::optional<Token> String(Token token, TokenKind kind) {
        token.kind = kind;
        Advance();  // the opening quote
        std::string current;
        bool ok = true;
        for (;;) {
            // The line end is not consumed, so reading resumes normally on the next line.
            if (AtEnd() || Peek() == '\n') {
                Error(token.position, "unterminated string");
                return std::nullopt;
            }
            char c = Peek();
            if (c == '"') {
                Advance();
                break;
            }
            if (c != '\\') {
                current += TakeChar();
                continue;
            }
            // Other string kinds have no interpolation; there "\(" goes to Escape and is reported
            // as unknown.
            if (kind == TokenKind::Interpolated && Peek(1) == '(') {
                // The text before an expression is stored even when empty, so there is one more
                // piece than there are expressions: s"\(x)" gives two empty pieces around x. The
                // clear is needed because a moved-from string has no specified content.
                token.pieces.push_back(std::move(current));
                current.clear();
                if (!ReadInterpolation(token)) return std::nullopt;
                continue;
            }
            // A bad escape does not stop the scan. Reading on to the closing quote keeps the rest
            // of the literal from being read as code; the token is dropped afterwards.
            ok &= Escape(current);
        }
        if (!ok) return std::nullopt;
        if (kind == TokenKind::Interpolated) {
            token.pieces.push_back(std::move(current));
        } else {
            token.text = std::move(current);
        }
        return token;
    }

    bool Escape(std::string& out) {
        Position where = position_;
        Advance();  // the backslash
        char c = Peek();
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'u': return UnicodeEscape(out, where);
            default:
                Error(where, "unknown escape in a string");
                // A line end is left in place so that the loop in String sees it and reports the
                // unterminated string.
                if (c != '\n' && !AtEnd()) Advance();
                return false;
        }
        Advance();
        return true;
    }

    bool UnicodeEscape(std::string& out, Position where) {
        Advance();  // 'u'
        if (Peek() != '{') {
            Error(where, "a \\u escape needs braces: \\u{...}");
            return false;
        }
        Advance();
        uint32_t value = 0;
        int count = 0;
        // Takes up to seven digits although six is the limit, so that a seventh is noticed.
        // Stopping there also keeps the value within 28 bits, so the shift cannot overflow.
        while (HexValue(Peek()) >= 0 && count < 7) {
            value = (value << 4) | static_cast<uint32_t>(HexValue(TakeChar()));
            ++count;
        }
        bool closed = Peek() == '}';
        if (closed) Advance();
        // AppendUtf8 is called last, so nothing is appended for an escape that is unclosed, empty
        // or too long.
        if (!closed || count == 0 || count > 6 || !AppendUtf8(out, value)) {
            Error(where, "malformed \\u{...} escape");
            return false;
        }
        return true;
    }

    // At "\(": takes the expression's source up to the matching ")", skipping over strings.
    bool ReadInterpolation(Token& token) {
        Position start = position_;
        Advance();
        Advance();
        // Records the position just after "\(", where the expression starts in the file.
        Reds::Interpolation part{"", position_};
        int depth = 1;
        while (!AtEnd() && Peek() != '\n') {
            char c = Peek();
            if (c == '"') {
                // A nested string is copied whole, so a parenthesis inside it does not change the
                // depth.
                if (!CopyNestedString(part.source)) break;
                continue;
            }
            if (c == '(') ++depth;
            // For "\(f(a))" the depth goes 1, 2, 1, 0 and the source becomes "f(a)"; the last
            // parenthesis is consumed but not stored.
            if (c == ')' && --depth == 0) {
                Advance();
                token.interpolations.push_back(std::move(part));
                return true;
            }
            part.source += TakeChar();
        }
        Error(start, "unterminated \\( in an interpolated string");
        return false;
    }

    // Copies quotes and backslashes unchanged, as the result is source text and not a string's
    // value. The character after a backslash is copied with it, so an escaped quote does not end
    // the string. Returns false at a line end or the end of the text.
    bool CopyNestedString(std::string& out) {
        out += TakeChar();
        while (!AtEnd() && Peek() != '\n') {
            char c = TakeChar();
            out += c;
            if (c == '\\' && !AtEnd() && Peek() != '\n') {
                out += TakeChar();
            } else if (c == '"') {
                return true;
            }
        }
        return false;
    }

    std::optional<Token> Punct(Token token) {
        token.kind = TokenKind::Punct;
        std::string_view rest = text_.substr(at_);
        for (std::string_view two : kTwoCharPuncts) {
            if (rest.starts_with(two)) {
                token.text = std::string(two);
                Advance();
                Advance();
                return token;
            }
        }
        if (kOneCharPuncts.find(Peek()) != std::string_view::npos) {
            token.text = std::string(1, TakeChar());
            return token;
        }
        // The description reads the character under the cursor, so it must be made before
        // SkipCharacter moves on.
        Error(token.position, "unexpected character " + DescribeCharacter());
        SkipCharacter();
        return std::nullopt;
    }

    // Visible ASCII is shown in quotes and other characters by code point, so a no-break space
    // reads as U+00A0. Bytes that do not decode as UTF-8 are shown in hex.
    std::string DescribeCharacter() const {
        auto point = DecodeUtf8(text_, at_);
        char buffer[32];
        if (!point) {
            std::snprintf(buffer, sizeof buffer, "byte 0x%02X", static_cast<unsigned char>(Peek()));
        } else if (point->value >= 0x21 && point->value < 0x7F) {
            std::snprintf(buffer, sizeof buffer, "'%c'", static_cast<char>(point->value));
        } else {
            std::snprintf(buffer, sizeof buffer, "U+%04X", point->value);
        }
        return buffer;
    }

    // Skips the continuation bytes too, so one foreign character gives one error and not one for
    // each byte.
    void SkipCharacter() {
        Advance();
        while (!AtEnd() && IsContinuationByte(static_cast<unsigned char>(Peek()))) Advance();
    }

    std::string_view text_;
    const std::string& path_;
    std::vector<Diagnostic>& diagnostics_;
    size_t at_ = 0;
    Position position_;
};

}  // namespace

bool IsKeyword(std::string_view word) {
    // Built on the first call and then reused. The views stay valid because they point at string
    // literals.
    static const std::unordered_set<std::string_view> keywords(kKeywords.begin(), kKeywords.end());
    return keywords.contains(word);
}

std::vector<Token> Lex(std::string_view text, const std::string& path, std::vector<Diagnostic>& diagnostics,
                       Position start) {
    return Lexer(text, path, diagnostics, start).Run();
}

std::string Describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::End: return "end of file";
        case TokenKind::Identifier: return "identifier '" + token.text + "'";
        case TokenKind::Keyword: return "keyword '" + token.text + "'";
        case TokenKind::Annotation: return "annotation '@" + token.text + "'";
        // Numbers and strings are described by kind alone; Number, for one, fills in the value and
        // leaves the token's text empty.
        case TokenKind::Integer: return "integer";
        case TokenKind::Float: return "number";
        case TokenKind::Interpolated:
        case TokenKind::String:
        case TokenKind::NameString:
        case TokenKind::TweakString:
        case TokenKind::ResourceString: return "string";
        case TokenKind::Punct: return "'" + token.text + "'";
    }
    return "token";
}

}  // namespace Reds
