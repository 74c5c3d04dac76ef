#pragma once
// The parser's state, shared by its three source files (declarations, statements,
// expressions). Internal to the syntax library.
#include <string>
#include <vector>

#include "platform/scriptsyntax/ast.h"
#include "platform/scriptsyntax/token.h"

namespace Reds::Detail {

// Thrown after the diagnostic is recorded; caught where the parser resynchronises.
struct ParseError {};
// Nesting past the limit: the file is given up after that one diagnostic, since going on
// would only report every closing bracket of it.
struct TooDeep {};

// Deeper nesting than this is refused, so that no input can exhaust the stack.
constexpr int kMaxDepth = 200;

// The visibility and qualifiers written before a declaration, with where each stood.
struct Qualifiers {
    Visibility visibility = Visibility::Default;
    std::vector<Token> words;

    bool Has(std::string_view word) const {
        for (const Token& token : words) {
            if (token.text == word) return true;
        }
        return false;
    }
};

class Parser {
public:
    Parser(const std::string& path, std::vector<Token> tokens, std::vector<Diagnostic>& diagnostics)
        : path_(path), tokens_(std::move(tokens)), diagnostics_(diagnostics) {}

    SourceModule ParseFile();
    // An interpolated string's embedded expression: all of its tokens, one expression.
    ExprPtr ParseWholeExpression();

    // Declarations (parser.cpp).
    void ParseModuleLine(SourceModule& module);
    void ParseImport(SourceModule& module);
    void ParseTopLevel(SourceModule& module);
    Annotation ParseAnnotation();
    ClassDecl ParseClass(Visibility visibility, bool isNative, bool isAbstract, bool isFinal, bool isImportOnly);
    EnumDecl ParseEnum(Visibility visibility);
    void ParseMember(ClassDecl& type);
    Function ParseFunction(Position start, const Qualifiers& qualifiers);
    Field ParseField(Position start, const Qualifiers& qualifiers);
    TypeRef ParseType();
    std::string ExpectIdentifier(const char* what);
    Qualifiers ParseQualifiers();
    // Refuses a qualifier outside `allowed`, naming it and `what` it was written on.
    void AllowOnly(const Qualifiers& qualifiers, std::initializer_list<std::string_view> allowed, const char* what);

    // Statements (parse_statements.cpp).
    Block ParseBlock();
    StmtPtr ParseStatement();
    StmtPtr ParseLet();
    StmtPtr ParseIf();
    StmtPtr ParseWhile();
    StmtPtr ParseFor();
    StmtPtr ParseSwitch();
    StmtPtr ParseReturn();
    StmtPtr ParseSimpleStatement();

    // Expressions (parse_expressions.cpp).
    ExprPtr ParseExpression();
    ExprPtr ParseConditional();
    ExprPtr ParseBinary(int level);
    ExprPtr ParseUnary();
    ExprPtr ParsePostfix(ExprPtr expr);
    ExprPtr ParsePrimary();
    ExprPtr ParseLiteral();
    ExprPtr ParseInterpolated();
    ExprPtr ParseNew();
    std::vector<ExprPtr> ParseArguments();
    bool TryTypeArguments(std::vector<TypeRef>& types);

    // Tokens.
    const Token& Peek(size_t ahead = 0) const;
    const Token& Take();
    bool AcceptPunct(std::string_view spelling);
    bool AcceptKeyword(std::string_view spelling);
    void ExpectPunct(std::string_view spelling);
    [[noreturn]] void Fail(const Token& at, const std::string& text);
    void SkipTo(bool consumeClosingBrace);

    // Nesting guard: one per recursive descent into a statement, expression or type.
    struct Depth {
        explicit Depth(Parser& parser);
        ~Depth() { --parser.depth_; }
        Parser& parser;
    };

    const std::string& path_;
    std::vector<Token> tokens_;
    size_t at_ = 0;
    int depth_ = 0;
    std::vector<Diagnostic>& diagnostics_;
};

}  // namespace Reds::Detail
