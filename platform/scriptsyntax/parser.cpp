// The parser's entry, its token helpers and the declarations.
#include "platform/scriptsyntax/parser.h"

#include "platform/scriptsyntax/lexer.h"
#include "platform/scriptsyntax/parser_state.h"
#include "platform/scriptsyntax/utf8.h"

namespace Reds {
namespace Detail {
namespace {

bool IsVisibility(const Token& token) {
    return token.IsKeyword("public") || token.IsKeyword("protected") || token.IsKeyword("private");
}

bool IsQualifier(const Token& token) {
    for (const char* word : {"native", "abstract", "final", "importonly", "static", "persistent", "cb"}) {
        if (token.IsKeyword(word)) return true;
    }
    return false;
}

AnnotationKind AnnotationKindOf(const std::string& name) {
    if (name == "addField") return AnnotationKind::AddField;
    if (name == "addMethod") return AnnotationKind::AddMethod;
    if (name == "wrapMethod") return AnnotationKind::WrapMethod;
    if (name == "replaceMethod") return AnnotationKind::ReplaceMethod;
    // None makes ParseAnnotation reject the name as unsupported.
    return AnnotationKind::None;
}

}  // namespace

// Counts one level of nesting and allows exactly kMaxDepth of them. Past that it throws TooDeep
// instead of ParseError, so the recovery in blocks and classes does not catch it and ParseFile
// ends the parse.
Parser::Depth::Depth(Parser& owner) : parser(owner) {
    if (++parser.depth_ <= kMaxDepth) return;
    // An object whose constructor throws is not destroyed, so the increment has to be undone by
    // hand.
    --parser.depth_;
    parser.diagnostics_.push_back({parser.path_, parser.Peek().position, Severity::Error, "", "nesting is too deep"});
    throw TooDeep{};
}

// Looking past the end yields the last token, which is End because Lex closes its result with one.
// The token list must therefore not be empty.
const Token& Parser::Peek(size_t ahead) const {
    size_t index = at_ + ahead;
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
}

// The returned reference points into tokens_, so callers keep using it while they parse on. At the
// last token at_ stays put, and further calls return End again.
const Token& Parser::Take() {
    const Token& token = Peek();
    if (at_ + 1 < tokens_.size()) ++at_;
    return token;
}

bool Parser::AcceptPunct(std::string_view spelling) {
    if (!Peek().IsPunct(spelling)) return false;
    Take();
    return true;
}

bool Parser::AcceptKeyword(std::string_view spelling) {
    if (!Peek().IsKeyword(spelling)) return false;
    Take();
    return true;
}

void Parser::ExpectPunct(std::string_view spelling) {
    if (AcceptPunct(spelling)) return;
    Fail(Peek(), "expected '" + std::string(spelling) + "', found " + Describe(Peek()));
}

// Records the error and then throws, so it does not return to its caller. The offending token is
// not consumed; the catch blocks in ParseBlock, ParseSwitch, ParseClass and ParseFile decide where
// parsing resumes.
void Parser::Fail(const Token& at, const std::string& text) {
    diagnostics_.push_back({path_, at.position, Severity::Error, "", text});
    throw ParseError{};
}

// Skips the rest of a broken construct up to the first ";" or "}", without matching braces. Inside
// a block or class the "}" is left for its owner to close with; at file level nothing is open, so
// it is consumed.
void Parser::SkipTo(bool consumeClosingBrace) {
    while (Peek().kind != TokenKind::End) {
        if (Peek().IsPunct(";")) {
            Take();
            return;
        }
        if (Peek().IsPunct("}")) {
            // Were it left at file level, ParseTopLevel would fail on the same "}" again and the
            // loop in ParseFile would not move on.
            if (consumeClosingBrace) Take();
            return;
        }
        Take();
    }
}

// Takes modifiers in any order. Visibility becomes a single value, while the other words are kept
// as tokens so that AllowOnly can report a misplaced one at its own position.
Qualifiers Parser::ParseQualifiers() {
    Qualifiers qualifiers;
    while (IsVisibility(Peek()) || IsQualifier(Peek())) {
        if (!IsVisibility(Peek())) {
            qualifiers.words.push_back(Take());
            continue;
        }
        // Repeating the same word counts too: public public fails.
        if (qualifiers.visibility != Visibility::Default) Fail(Peek(), "a second visibility");
        qualifiers.visibility = Peek().IsKeyword("public")      ? Visibility::Public
                                : Peek().IsKeyword("protected") ? Visibility::Protected
                                                                : Visibility::Private;
        Take();
    }
    return qualifiers;
}

// Visibility is not among qualifiers.words, so it is not checked here. An empty list, as for an
// enum, refuses every word.
void Parser::AllowOnly(const Qualifiers& qualifiers, std::initializer_list<std::string_view> allowed, const char* what) {
    for (const Token& word : qualifiers.words) {
        bool ok = false;
        for (std::string_view name : allowed) ok |= word.text == name;
        if (!ok) Fail(word, "'" + word.text + "' does not apply to " + what);
    }
}

std::string Parser::ExpectIdentifier(const char* what) {
    if (Peek().kind != TokenKind::Identifier) Fail(Peek(), std::string("expected ") + what + ", found " + Describe(Peek()));
    return Take().text;
}

// Returns whatever could be parsed, with the errors in diagnostics_. The module line has its own
// recovery, so a bad one does not stop the declarations after it from being read.
SourceModule Parser::ParseFile() {
    SourceModule module;
    module.path = path_;
    if (Peek().IsKeyword("module")) {
        try {
            ParseModuleLine(module);
        } catch (const ParseError&) {
            SkipTo(true);
        }
    }
    // The inner catch resumes with a later declaration; the outer one stops at TooDeep and keeps
    // the declarations finished so far.
    try {
        while (Peek().kind != TokenKind::End) {
            try {
                ParseTopLevel(module);
            } catch (const ParseError&) {
                SkipTo(true);
            }
        }
    } catch (const TooDeep&) {
    }
    return module;
}

// ParseInterpolated runs this on the source inside \(...). Leftover tokens are an error, so \(a b)
// fails at b.
ExprPtr Parser::ParseWholeExpression() {
    ExprPtr expr = ParseExpression();
    if (Peek().kind != TokenKind::End) Fail(Peek(), "expected ')' after the interpolated expression, found " + Describe(Peek()));
    return expr;
}

void Parser::ParseModuleLine(SourceModule& module) {
    module.modulePosition = Take().position;
    std::vector<std::string> path{ExpectIdentifier("a module name")};
    while (AcceptPunct(".")) path.push_back(ExpectIdentifier("a module name"));
    module.moduleName = JoinPath(path);
}

// The path keeps its parts apart: import A.B stores A and B, while import A.* stores A and sets
// wildcard. A star ends the path, and import A alone is refused because it names no item.
void Parser::ParseImport(SourceModule& module) {
    Import import;
    import.position = Take().position;
    import.path.push_back(ExpectIdentifier("a module name"));
    while (AcceptPunct(".")) {
        if (AcceptPunct("*")) {
            import.wildcard = true;
            break;
        }
        import.path.push_back(ExpectIdentifier("a name"));
    }
    if (!import.wildcard && import.path.size() < 2) Fail(Peek(), "an import names a module and an item, or a module and '*'");
    module.imports.push_back(std::move(import));
}

Annotation Parser::ParseAnnotation() {
    const Token& at = Take();
    Annotation annotation;
    annotation.position = at.position;
    annotation.kind = AnnotationKindOf(at.text);
    if (annotation.kind == AnnotationKind::None) Fail(at, "unsupported annotation '@" + at.text + "'");
    ExpectPunct("(");
    annotation.target.position = Peek().position;
    annotation.target.name = ExpectIdentifier("the class the annotation binds to");
    ExpectPunct(")");
    return annotation;
}

// Reads an optional annotation, then the qualifiers, then picks the declaration by its keyword.
// Qualifiers are checked against what that kind allows before the declaration itself is parsed. It
// is added to module after its checks have passed, so one that fails here leaves nothing behind.
void Parser::ParseTopLevel(SourceModule& module) {
    // ParseFile has already taken a leading module line, so one seen here comes too late or is a
    // second one.
    if (Peek().IsKeyword("module")) Fail(Peek(), "'module' must be the file's first line");
    if (Peek().IsKeyword("import")) return ParseImport(module);

    Annotation annotation;
    if (Peek().kind == TokenKind::Annotation) annotation = ParseAnnotation();
    if (Peek().kind == TokenKind::Annotation) Fail(Peek(), "a declaration takes one annotation");
    // Taken after the annotation, so a function or field starts at its first qualifier or, without
    // one, at its keyword.
    Position start = Peek().position;
    Qualifiers qualifiers = ParseQualifiers();

    const Token& head = Peek();
    if (head.IsKeyword("class") || head.IsKeyword("struct") || head.IsKeyword("enum")) {
        if (annotation.kind != AnnotationKind::None) Fail(head, "an annotation binds a function or a field, not a type");
    }
    if (head.IsKeyword("class")) {
        AllowOnly(qualifiers, {"native", "abstract", "final", "importonly"}, "a class");
        module.classes.push_back(ParseClass(qualifiers.visibility, qualifiers.Has("native"), qualifiers.Has("abstract"),
                                            qualifiers.Has("final"), qualifiers.Has("importonly")));
        return;
    }
    if (head.IsKeyword("struct")) {
        AllowOnly(qualifiers, {"native", "importonly"}, "a struct");
        // The two false values are abstract and final, which AllowOnly has just refused for a
        // struct.
        ClassDecl type = ParseClass(qualifiers.visibility, qualifiers.Has("native"), false, false, qualifiers.Has("importonly"));
        module.classes.push_back(std::move(type));
        return;
    }
    if (head.IsKeyword("enum")) {
        AllowOnly(qualifiers, {}, "an enum");
        module.enums.push_back(ParseEnum(qualifiers.visibility));
        return;
    }
    if (head.IsKeyword("func")) {
        AllowOnly(qualifiers, {"static", "native", "final", "cb"}, "a function");
        if (annotation.kind == AnnotationKind::AddField) Fail(head, "@addField binds a field, not a function");
        Function function = ParseFunction(start, qualifiers);
        function.annotation = annotation;
        // These checks need hasBody, which is known once ParseFunction is done. head still refers
        // to the func keyword, so the error is placed there and not behind the body.
        if (function.isNative && function.hasBody) Fail(head, "the native function '" + function.name + "' has a body");
        if (!function.isNative && !function.hasBody) Fail(head, "the function '" + function.name + "' needs a body");
        module.functions.push_back(std::move(function));
        return;
    }
    if (head.IsKeyword("let")) {
        if (annotation.kind != AnnotationKind::AddField) Fail(head, "a field outside a class needs @addField");
        AllowOnly(qualifiers, {"native", "persistent"}, "a field");
        Field field = ParseField(start, qualifiers);
        field.annotation = annotation;
        module.addedFields.push_back(std::move(field));
        return;
    }
    Fail(head, "expected a declaration, found " + Describe(head));
}

// The class or struct keyword must still be the next token, because isStruct is read from it.
ClassDecl Parser::ParseClass(Visibility visibility, bool isNative, bool isAbstract, bool isFinal, bool isImportOnly) {
    ClassDecl type;
    type.isStruct = Take().IsKeyword("struct");
    type.visibility = visibility;
    type.isNative = isNative;
    type.isAbstract = isAbstract;
    type.isFinal = isFinal;
    type.isImportOnly = isImportOnly;
    type.position = Peek().position;
    type.name = ExpectIdentifier(type.isStruct ? "a struct name" : "a class name");
    if (AcceptKeyword("extends")) {
        if (type.isStruct) Fail(Peek(), "a struct does not extend");
        // The parent is read as a full type, so it may carry type arguments.
        type.parent = ParseType();
    }
    ExpectPunct("{");
    // A bad member is dropped and the class goes on with what follows. SkipTo leaves a "}"
    // unconsumed so that it can close the class.
    while (!Peek().IsPunct("}") && Peek().kind != TokenKind::End) {
        try {
            ParseMember(type);
        } catch (const ParseError&) {
            SkipTo(false);
        }
    }
    ExpectPunct("}");
    return type;
}

void Parser::ParseMember(ClassDecl& type) {
    if (Peek().kind == TokenKind::Annotation) Fail(Peek(), "an annotation stands outside a class");
    Position start = Peek().position;
    Qualifiers qualifiers = ParseQualifiers();
    if (Peek().IsKeyword("let")) {
        AllowOnly(qualifiers, {"native", "persistent"}, "a field");
        type.fields.push_back(ParseField(start, qualifiers));
        return;
    }
    if (Peek().IsKeyword("func")) {
        const Token& head = Peek();
        AllowOnly(qualifiers, {"static", "native", "final", "cb"}, "a method");
        Function function = ParseFunction(start, qualifiers);
        if (type.isStruct && !function.isStatic) Fail(head, "a struct's functions are static");
        if (function.isNative && function.hasBody) Fail(head, "the native method '" + function.name + "' has a body");
        // Methods of an importonly class may lack a body without being native.
        if (!function.isNative && !function.hasBody && !type.isImportOnly) {
            Fail(head, "the method '" + function.name + "' needs a body");
        }
        type.methods.push_back(std::move(function));
        return;
    }
    Fail(Peek(), "expected a field or a method, found " + Describe(Peek()));
}

Field Parser::ParseField(Position start, const Qualifiers& qualifiers) {
    Take();  // let
    Field field;
    field.position = start;
    field.visibility = qualifiers.visibility;
    field.isNative = qualifiers.Has("native");
    field.isPersistent = qualifiers.Has("persistent");
    field.name = ExpectIdentifier("a field name");
    ExpectPunct(":");
    field.type = ParseType();
    if (field.type.name == "Void") Fail(Peek(), "a field cannot be Void");
    // Tested ahead of the ";" so that the message states the rule instead of a missing semicolon.
    if (Peek().IsPunct("=")) Fail(Peek(), "a field takes no initial value");
    ExpectPunct(";");
    return field;
}

// Reads a signature and a body if there is one, for free functions and methods alike. It records
// hasBody and leaves it to ParseTopLevel or ParseMember to decide whether a body is required or
// forbidden.
Function Parser::ParseFunction(Position start, const Qualifiers& qualifiers) {
    Take();  // func
    Function function;
    function.position = start;
    function.visibility = qualifiers.visibility;
    function.isStatic = qualifiers.Has("static");
    function.isNative = qualifiers.Has("native");
    function.isFinal = qualifiers.Has("final");
    function.isCallback = qualifiers.Has("cb");
    function.name = ExpectIdentifier("a function name");
    if (AcceptPunct("<")) {
        do {
            function.typeParameters.push_back(ExpectIdentifier("a type parameter"));
        } while (AcceptPunct(","));
        ExpectPunct(">");
    }
    ExpectPunct("(");
    while (!Peek().IsPunct(")")) {
        Parameter parameter;
        parameter.position = Peek().position;
        parameter.optional = AcceptKeyword("opt");
        // "out" is a word only here, so that scripts may still name a variable out.
        if (Peek().kind == TokenKind::Identifier && Peek().text == "out" && Peek(1).kind == TokenKind::Identifier) {
            // In out x: Int an identifier follows, so out is the modifier; in out: Int a colon
            // follows, so out is the parameter's name.
            Take();
            parameter.out = true;
        }
        parameter.name = ExpectIdentifier("a parameter name");
        ExpectPunct(":");
        parameter.type = ParseType();
        if (parameter.type.name == "Void") Fail(Peek(), "a parameter cannot be Void");
        function.parameters.push_back(std::move(parameter));
        if (!AcceptPunct(",")) break;
    }
    ExpectPunct(")");
    if (AcceptPunct("->")) function.result = ParseType();
    // A plain -> Void is stored as no result, the same as leaving the arrow out, so both spellings
    // give one form.
    if (function.result && function.result->name == "Void" && function.result->arguments.empty()) function.result.reset();
    if (AcceptPunct(";")) return function;
    if (!Peek().IsPunct("{")) Fail(Peek(), "expected '{' or ';' after the function's signature, found " + Describe(Peek()));
    function.hasBody = true;
    function.body = ParseBlock();
    return function;
}

// In array<ref<T>> the calls read array, ref and T in turn, and each level that opened a "<"
// expects its own ">" token. Depth is counted here because this recursion does not pass through
// ParseExpression.
TypeRef Parser::ParseType() {
    Depth depth(*this);
    TypeRef type;
    type.position = Peek().position;
    type.name = ExpectIdentifier("a type");
    if (!AcceptPunct("<")) return type;
    do {
        type.arguments.push_back(ParseType());
    } while (AcceptPunct(","));
    ExpectPunct(">");
    return type;
}

// There is no recovery inside an enum: the first bad member throws, and the whole enum is dropped.
// That also ends the loop on an unclosed enum, since End is not an identifier.
EnumDecl Parser::ParseEnum(Visibility visibility) {
    Take();  // enum
    EnumDecl decl;
    decl.visibility = visibility;
    decl.position = Peek().position;
    decl.name = ExpectIdentifier("an enum name");
    ExpectPunct("{");
    // Holds the value for a member without "=", one more than the member before it: A, B = 5, C
    // gives 0, 5, 6.
    int64_t next = 0;
    while (!Peek().IsPunct("}")) {
        EnumMember member;
        member.position = Peek().position;
        member.name = ExpectIdentifier("an enum value's name");
        if (AcceptPunct("=")) {
            bool negative = AcceptPunct("-");
            if (Peek().kind != TokenKind::Integer) Fail(Peek(), "an enum value is an integer, found " + Describe(Peek()));
            int64_t magnitude = Take().integer;
            // The lexer hands over 9223372036854775808 as INT64_MIN. Read as unsigned that is
            // exactly 2^63, which is allowed after a minus; without one, the negative magnitude
            // shows that the number does not fit.
            bool fits = negative ? static_cast<uint64_t>(magnitude) <= (uint64_t{1} << 63) : magnitude >= 0;
            if (!fits) Fail(Peek(), "the enum value is too large");
            // Negating in unsigned arithmetic avoids signed overflow: 5 becomes -5, and 2^63
            // becomes INT64_MIN.
            next = negative ? static_cast<int64_t>(0ull - static_cast<uint64_t>(magnitude)) : magnitude;
        }
        member.value = next;
        // This runs after the last member too, so a final value of INT64_MAX must not overflow a
        // signed addition. The unsigned sum wraps to INT64_MIN instead.
        next = static_cast<int64_t>(static_cast<uint64_t>(next) + 1);
        decl.members.push_back(std::move(member));
        if (!AcceptPunct(",")) break;
    }
    ExpectPunct("}");
    return decl;
}

}  // namespace Detail

// Runs the UTF-8 check, Lex and the parser in that order, all reporting into result.diagnostics.
// Errors in one stage do not stop the next, so the result carries a module along with them.
ParseResult ParseSource(const std::string& path, std::string_view text) {
    ParseResult result;
    if (auto bad = FirstInvalidUtf8(text)) {
        // Where, in lines: the column of a broken sequence is not well defined, so say the line.
        Position where;
        for (size_t i = 0; i < *bad; ++i) where.line += text[i] == '\n';
        result.diagnostics.push_back({path, where, Severity::Error, "", "the file is not UTF-8"});
    }
    std::vector<Token> tokens = Lex(text, path, result.diagnostics);
    Detail::Parser parser(path, std::move(tokens), result.diagnostics);
    result.module = parser.ParseFile();
    return result;
}

}  // namespace Reds
