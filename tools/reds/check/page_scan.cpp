/*
 * Finds the event calls in a page's JavaScript without parsing the language. JsLexer first turns
 * the whole text into tokens, and ScanPageScript then looks for an event function's name followed
 * by "(" and sorts out definitions. The lexer's own decisions carry the result: whether a "/"
 * starts a regular expression depends on the token before it, and a template counts as a string
 * only when it has no substitution.
 */
#include "tools/reds/check/page_scan.h"

#include "platform/scriptsyntax/utf8.h"

namespace Reds {
namespace {

// Template is kept for templates with a substitution; one without becomes a String, so a plain
// name in backquotes still counts as a literal.
enum class JsKind { Identifier, String, Template, Number, Punct, Regex };

// The text stays empty for a regular expression. For a Template it holds the parts outside the
// substitutions.
struct JsToken {
    JsKind kind;
    std::string text;  // identifier, punctuation, or the string's content
    Position position;
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// The lexer keeps a view, so the scanned text must outlive it. Only Take moves at_ and position_,
// which keeps the two in step; code that skips text has to go through it as well.
class JsLexer {
public:
    explicit JsLexer(std::string_view text) : text_(text) {}

    std::vector<JsToken> Run() {
        std::vector<JsToken> tokens;
        // The comma runs SkipSpace before each end test, so trailing blanks or comments yield no
        // token.
        while (SkipSpace(), at_ < text_.size()) {
            JsToken token{JsKind::Punct, "", position_};
            char c = text_[at_];
            if (IsIdentStart(c)) {
                token.kind = JsKind::Identifier;
                while (at_ < text_.size() && IsIdentChar(text_[at_])) token.text += Take();
            } else if (c >= '0' && c <= '9') {
                token.kind = JsKind::Number;
                while (at_ < text_.size() && (IsIdentChar(text_[at_]) || text_[at_] == '.')) token.text += Take();
            } else if (c == '"' || c == '\'') {
                token.kind = JsKind::String;
                token.text = QuotedString();
            } else if (c == '`') {
                token.kind = TemplateString(token.text) ? JsKind::String : JsKind::Template;
            } else if (c == '/' && RegexAllowed(tokens)) {
                token.kind = JsKind::Regex;
                SkipRegex();
            } else {
                // Any other byte is a token of its own: "=>" arrives as "=" and then ">".
                token.text = std::string(1, Take());
            }
            tokens.push_back(std::move(token));
        }
        return tokens;
    }

private:
    char Take() {
        // Columns count characters, not bytes. The column moves on only when the next byte starts
        // a new character, so a two-byte letter takes two calls but adds one column.
        char c = text_[at_++];
        if (c == '\n') {
            ++position_.line;
            position_.column = 1;
        } else if (at_ >= text_.size() || !IsContinuationByte(static_cast<unsigned char>(text_[at_]))) {
            ++position_.column;
        }
        return c;
    }

    void SkipSpace() {
        while (at_ < text_.size()) {
            std::string_view rest = text_.substr(at_);
            if (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n') {
                Take();
            } else if (rest.starts_with("//")) {
                while (at_ < text_.size() && text_[at_] != '\n') Take();
            } else if (rest.starts_with("/*")) {
                Take();
                Take();
                while (at_ < text_.size() && !text_.substr(at_).starts_with("*/")) Take();
                if (at_ < text_.size()) {
                    Take();
                    Take();
                }
            } else {
                return;
            }
        }
    }

    std::string QuotedString() {
        char quote = Take();
        std::string content;
        // A line break ends an unclosed string too, so a missing quote cannot swallow the lines
        // after it.
        while (at_ < text_.size() && text_[at_] != quote && text_[at_] != '\n') {
            char c = Take();
            // The character after a backslash is kept and not compared with the quote: 'a\'b'
            // gives a'b.
            if (c == '\\' && at_ < text_.size()) c = Take();
            content += c;
        }
        if (at_ < text_.size() && text_[at_] == quote) Take();
        return content;
    }

    // True for a template without substitutions, whose content is then a plain string.
    bool TemplateString(std::string& content) {
        Take();
        bool plain = true;
        while (at_ < text_.size() && text_[at_] != '`') {
            if (text_[at_] == '\\') {
                Take();
                if (at_ < text_.size()) content += Take();
                continue;
            }
            if (text_.substr(at_).starts_with("${")) {
                plain = false;
                SkipSubstitution();
                continue;
            }
            content += Take();
        }
        if (at_ < text_.size()) Take();
        return plain;
    }

    // Strings and nested templates are skipped as wholes, so a brace inside them does not count.
    // For "${ {a: 1} }" the depth runs 1, 2, 1, 0. This method and TemplateString call each other
    // for templates within templates.
    void SkipSubstitution() {
        Take();
        Take();
        int depth = 1;
        while (at_ < text_.size() && depth > 0) {
            char c = text_[at_];
            if (c == '"' || c == '\'') {
                QuotedString();
                continue;
            }
            if (c == '`') {
                std::string ignored;
                TemplateString(ignored);
                continue;
            }
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            Take();
        }
    }

    // A "/" starts a regular expression where an operand is expected.
    static bool RegexAllowed(const std::vector<JsToken>& tokens) {
        if (tokens.empty()) return true;
        const JsToken& last = tokens.back();
        // After a name a "/" divides, but these keywords are lexed as identifiers and are followed
        // by an operand.
        if (last.kind == JsKind::Identifier) return last.text == "return" || last.text == "typeof" || last.text == "case";
        if (last.kind != JsKind::Punct) return false;
        return last.text != ")" && last.text != "]" && last.text != "}";
    }

    void SkipRegex() {
        Take();
        // Inside brackets a "/" does not end the expression, as in /[/]/.
        bool inClass = false;
        while (at_ < text_.size() && text_[at_] != '\n') {
            char c = Take();
            if (c == '\\' && at_ < text_.size()) {
                Take();
            } else if (c == '[') {
                inClass = true;
            } else if (c == ']') {
                inClass = false;
            } else if (c == '/' && !inClass) {
                break;
            }
        }
        while (at_ < text_.size() && IsIdentChar(text_[at_])) Take();
    }

    std::string_view text_;
    size_t at_ = 0;
    Position position_;
};

bool IsEventFunction(const std::string& name) { return name == "send" || name == "on" || name == "off" || name == "_emit"; }

// The index of the ")" that closes the "(" at `open`; tokens.size() when none does.
size_t ClosingParen(const std::vector<JsToken>& tokens, size_t open) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        // A string token may have "(" as its content, so the kind is tested before the text.
        if (tokens[i].kind != JsKind::Punct) continue;
        depth += tokens[i].text == "(" ? 1 : tokens[i].text == ")" ? -1 : 0;
        if (depth == 0) return i;
    }
    return tokens.size();
}

// An index past the end gives false, so callers can look ahead without checking the bounds.
bool IsPunct(const std::vector<JsToken>& tokens, size_t i, std::string_view text) {
    return i < tokens.size() && tokens[i].kind == JsKind::Punct && tokens[i].text == text;
}

}  // namespace

std::vector<PageCall> ScanPageScript(std::string_view text) {
    std::vector<JsToken> tokens = JsLexer(text).Run();
    std::vector<PageCall> calls;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const JsToken& name = tokens[i];
        if (name.kind != JsKind::Identifier || !IsEventFunction(name.text) || !IsPunct(tokens, i + 1, "(")) continue;
        // Leaves out declarations such as "function on(e) {}".
        if (i > 0 && tokens[i - 1].kind == JsKind::Identifier && tokens[i - 1].text == "function") continue;
        size_t close = ClosingParen(tokens, i + 1);
        // With no closing parenthesis, close is tokens.size(), this test is false and the call is
        // kept.
        if (IsPunct(tokens, close + 1, "{")) continue;  // a method definition
        PageCall call{name.text, std::nullopt, name.position};
        const size_t first = i + 2;
        // The string must be the whole argument. In send('a:' + n) a "+" follows it, so the event
        // stays unset.
        bool literal = first < tokens.size() && tokens[first].kind == JsKind::String &&
                       (IsPunct(tokens, first + 1, ",") || IsPunct(tokens, first + 1, ")"));
        if (literal) call.event = tokens[first].text;
        calls.push_back(std::move(call));
    }
    return calls;
}

}  // namespace Reds
