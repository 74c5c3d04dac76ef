// Expressions, by precedence from the conditional down to the primaries.
#include <array>

#include "platform/scriptsyntax/lexer.h"
#include "platform/scriptsyntax/parser_state.h"

namespace Reds::Detail {
namespace {

// Binary operators from the loosest to the tightest level; all associate to the left.
const std::array<std::vector<std::string_view>, 9> kLevels = {{
    {"||"},
    {"&&"},
    {"|"},
    {"^"},
    {"&"},
    {"==", "!="},
    {"<", "<=", ">", ">="},
    {"+", "-"},
    {"*", "/", "%"},
}};

ExprPtr Node(ExprKind kind, Position position) {
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->position = position;
    return expr;
}

}  // namespace

// Branches, arguments, indexes and parentheses come back through here for their inner expressions,
// so the Depth guard bounds the recursion on deeply nested input.
ExprPtr Parser::ParseExpression() {
    Depth depth(*this);
    return ParseConditional();
}

// Both branches are full expressions, so a ? b : c ? d : e groups as a ? b : (c ? d : e). Without
// a "?" the binary expression is returned as it is, with no extra node.
ExprPtr Parser::ParseConditional() {
    ExprPtr condition = ParseBinary(0);
    if (!Peek().IsPunct("?")) return condition;
    auto expr = Node(ExprKind::Conditional, condition->position);
    Take();
    expr->operands.push_back(std::move(condition));
    expr->operands.push_back(ParseExpression());
    ExpectPunct(":");
    expr->operands.push_back(ParseExpression());
    return expr;
}

// Climbs kLevels by recursion: the operands of one level are parsed at the next, tighter one, and
// past the last level ParseUnary takes over. For 1 + 2 * 3, level 7 reads 1 and takes the plus,
// and its right operand comes from level 8, which reads 2 * 3 whole.
ExprPtr Parser::ParseBinary(int level) {
    if (level == static_cast<int>(kLevels.size())) return ParseUnary();
    ExprPtr left = ParseBinary(level + 1);
    for (;;) {
        const Token& op = Peek();
        bool matches = false;
        for (std::string_view spelling : kLevels[level]) matches |= op.IsPunct(spelling);
        if (!matches) return left;
        Take();
        // op still refers to the operator after Take, which moves at_ and leaves the tokens in
        // place.
        auto expr = Node(ExprKind::Binary, op.position);
        expr->text = op.text;
        expr->operands.push_back(std::move(left));
        // Parsing the right side one level tighter leaves a further operator of this level to the
        // loop, so a - b - c becomes (a - b) - c.
        expr->operands.push_back(ParseBinary(level + 1));
        left = std::move(expr);
    }
}

// Postfix forms bind tighter than the prefix operators: -a.b negates the member, and -x as T casts
// x first.
ExprPtr Parser::ParseUnary() {
    const Token& op = Peek();
    if (op.IsPunct("!") || op.IsPunct("-") || op.IsPunct("~")) {
        // A run such as !!!!x recurses here without passing through ParseExpression, so it needs
        // its own depth count.
        Depth depth(*this);
        Take();
        auto expr = Node(ExprKind::Unary, op.position);
        expr->text = op.text;
        expr->operands.push_back(ParseUnary());
        return expr;
    }
    return ParsePostfix(ParsePrimary());
}

// Wraps expr in one node per suffix, innermost first: a.b(c)[0] becomes an Index over a Call over
// a Member. A member is positioned at its name, a call at its callee, an index or cast at its own
// token.
ExprPtr Parser::ParsePostfix(ExprPtr expr) {
    for (;;) {
        const Token& token = Peek();
        if (token.IsPunct(".")) {
            Take();
            auto member = Node(ExprKind::Member, Peek().position);
            member->text = ExpectIdentifier("a member name");
            member->operands.push_back(std::move(expr));
            expr = std::move(member);
            continue;
        }
        if (token.IsPunct("<") && (expr->kind == ExprKind::Identifier || expr->kind == ExprKind::Member)) {
            std::vector<TypeRef> types;
            // On failure the "<" is still the next token, and ParseBinary then reads it as a
            // comparison.
            if (!TryTypeArguments(types)) return expr;
            auto call = Node(ExprKind::Call, expr->position);
            call->types = std::move(types);
            // Operand 0 of a call is the callee and the arguments follow it. The callee's position
            // and kind have to be read before this move empties expr.
            call->operands.push_back(std::move(expr));
            for (ExprPtr& argument : ParseArguments()) call->operands.push_back(std::move(argument));
            expr = std::move(call);
            continue;
        }
        if (token.IsPunct("(")) {
            auto call = Node(ExprKind::Call, expr->position);
            call->operands.push_back(std::move(expr));
            for (ExprPtr& argument : ParseArguments()) call->operands.push_back(std::move(argument));
            expr = std::move(call);
            continue;
        }
        if (token.IsPunct("[")) {
            Take();
            auto index = Node(ExprKind::Index, token.position);
            index->operands.push_back(std::move(expr));
            index->operands.push_back(ParseExpression());
            ExpectPunct("]");
            expr = std::move(index);
            continue;
        }
        if (token.IsKeyword("as")) {
            Take();
            auto cast = Node(ExprKind::Cast, token.position);
            cast->operands.push_back(std::move(expr));
            cast->types.push_back(ParseType());
            expr = std::move(cast);
            continue;
        }
        return expr;
    }
}

// F<T>(...): taken only when a type list closed by ">" and then "(" follow; otherwise "<" is a
// comparison and nothing is consumed.
bool Parser::TryTypeArguments(std::vector<TypeRef>& types) {
    // ParseType may record a diagnostic and throw, so the position, depth and diagnostics count
    // are saved here and put back on failure. In a < b && c the type b is read, no ">" follows,
    // and the parser returns to the "<". By contrast, a < b > (c) is taken as a generic call.
    size_t start = at_;
    size_t diagnosticsBefore = diagnostics_.size();
    int depthBefore = depth_;
    try {
        Take();  // <
        do {
            types.push_back(ParseType());
        } while (AcceptPunct(","));
        if (AcceptPunct(">") && Peek().IsPunct("(")) return true;
    } catch (const ParseError&) {
    }
    at_ = start;
    depth_ = depthBefore;
    diagnostics_.resize(diagnosticsBefore);
    types.clear();
    return false;
}

std::vector<ExprPtr> Parser::ParseArguments() {
    ExpectPunct("(");
    std::vector<ExprPtr> arguments;
    // A trailing comma is accepted, as in f(a,). At the End token ParseExpression fails, so an
    // unclosed list cannot loop forever.
    while (!Peek().IsPunct(")")) {
        arguments.push_back(ParseExpression());
        if (!AcceptPunct(",")) break;
    }
    ExpectPunct(")");
    return arguments;
}

ExprPtr Parser::ParsePrimary() {
    const Token& token = Peek();
    switch (token.kind) {
        case TokenKind::Integer:
        case TokenKind::Float:
        case TokenKind::String:
        case TokenKind::NameString:
        case TokenKind::TweakString:
        case TokenKind::ResourceString: return ParseLiteral();
        case TokenKind::Interpolated: return ParseInterpolated();
        case TokenKind::Identifier: {
            auto expr = Node(ExprKind::Identifier, token.position);
            expr->text = Take().text;
            return expr;
        }
        default: break;
    }
    if (token.IsKeyword("true") || token.IsKeyword("false")) {
        auto expr = Node(ExprKind::Bool, token.position);
        // A Bool keeps its value in integer, 1 for true and 0 for false.
        expr->integer = Take().IsKeyword("true");
        return expr;
    }
    if (token.IsKeyword("null")) return Node(ExprKind::Null, Take().position);
    if (token.IsKeyword("this")) return Node(ExprKind::This, Take().position);
    if (token.IsKeyword("super")) {
        auto expr = Node(ExprKind::Super, Take().position);
        // The dot is just peeked at; ParsePostfix consumes it and builds the member node.
        if (!Peek().IsPunct(".")) Fail(Peek(), "'super' is followed by a method call");
        return expr;
    }
    if (token.IsKeyword("new")) return ParseNew();
    if (token.IsPunct("(")) {
        Take();
        ExprPtr inner = ParseExpression();
        ExpectPunct(")");
        // Parentheses leave no node of their own; the grouping survives in the shape of the tree.
        return inner;
    }
    if (token.IsPunct("[")) {
        auto expr = Node(ExprKind::Array, Take().position);
        while (!Peek().IsPunct("]")) {
            expr->operands.push_back(ParseExpression());
            if (!AcceptPunct(",")) break;
        }
        ExpectPunct("]");
        return expr;
    }
    // Fail throws, so no return is needed, and the token stays unconsumed for SkipTo to start
    // from.
    Fail(token, "expected an expression, found " + Describe(token));
}

ExprPtr Parser::ParseLiteral() {
    const Token& token = Take();
    // The last arm stands for ResourceString, which holds because ParsePrimary sends just the six
    // literal kinds here. A new literal kind needs its own arm.
    ExprKind kind = token.kind == TokenKind::Integer       ? ExprKind::Integer
                    : token.kind == TokenKind::Float        ? ExprKind::Float
                    : token.kind == TokenKind::String       ? ExprKind::String
                    : token.kind == TokenKind::NameString   ? ExprKind::Name
                    : token.kind == TokenKind::TweakString  ? ExprKind::Tweak
                                                            : ExprKind::Resource;
    auto expr = Node(kind, token.position);
    expr->text = token.text;
    expr->integer = token.integer;
    expr->number = token.number;
    return expr;
}

ExprPtr Parser::ParseInterpolated() {
    const Token& token = Take();
    auto expr = Node(ExprKind::Interpolated, token.position);
    expr->pieces = token.pieces;
    for (const Interpolation& part : token.interpolations) {
        // Passing part.position makes diagnostics inside \(...) point at the real place in the
        // file. An error in the inner parser throws through here to the nearest recovery point of
        // the outer one.
        std::vector<Token> tokens = Lex(part.source, path_, diagnostics_, part.position);
        Parser inner(path_, std::move(tokens), diagnostics_);
        // Carrying the depth over keeps strings nested inside interpolations from starting the
        // count afresh.
        inner.depth_ = depth_;
        if (inner.Peek().kind == TokenKind::End) Fail(token, "an empty \\() in an interpolated string");
        expr->operands.push_back(inner.ParseWholeExpression());
    }
    return expr;
}

ExprPtr Parser::ParseNew() {
    auto expr = Node(ExprKind::New, Take().position);
    // The created type goes in types and the operands are just the arguments, unlike Call, where
    // operand 0 is the callee.
    expr->types.push_back(ParseType());
    for (ExprPtr& argument : ParseArguments()) expr->operands.push_back(std::move(argument));
    return expr;
}

}  // namespace Reds::Detail
