// Statements and blocks.
#include "platform/scriptsyntax/parser_state.h"

namespace Reds::Detail {
namespace {

bool IsAssignment(const Token& token) {
    for (const char* op : {"=", "+=", "-=", "*=", "/="}) {
        if (token.IsPunct(op)) return true;
    }
    return false;
}

// End has to count as well, or an unclosed switch would keep the clause loop in ParseSwitch
// spinning on the last token.
bool EndsClause(const Token& token) {
    return token.IsKeyword("case") || token.IsKeyword("default") || token.IsPunct("}") || token.kind == TokenKind::End;
}

// A case takes a constant: an integer (maybe negated), an enum value E.A, a string or a name.
bool IsCaseConstant(const Expr& label) {
    if (label.kind == ExprKind::Integer || label.kind == ExprKind::String || label.kind == ExprKind::Name) return true;
    // The minus arrives as a Unary node around the literal, so -5 passes and -x does not.
    if (label.kind == ExprKind::Unary && label.text == "-") return label.operands[0]->kind == ExprKind::Integer;
    // E.A passes because its operand is a plain identifier; A.B.C fails, its operand being a
    // Member. Whether E really is an enum is not decided here.
    return label.kind == ExprKind::Member && label.operands[0]->kind == ExprKind::Identifier;
}

}  // namespace

// A statement that fails is dropped after its error is recorded, and parsing resumes behind the
// next ";" or at the next "}". Later statements can thus still report their own errors. A missing
// "}" ends the loop at End and is reported by the last ExpectPunct.
Block Parser::ParseBlock() {
    ExpectPunct("{");
    Block block;
    while (!Peek().IsPunct("}") && Peek().kind != TokenKind::End) {
        try {
            block.push_back(ParseStatement());
        } catch (const ParseError&) {
            // The "}" is left in place so that the loop test sees it and this block closes
            // normally.
            SkipTo(false);
        }
    }
    ExpectPunct("}");
    return block;
}

StmtPtr Parser::ParseStatement() {
    // Nested blocks recurse through here, so this is where their depth is counted.
    Depth depth(*this);
    const Token& head = Peek();
    if (head.IsKeyword("let")) return ParseLet();
    if (head.IsKeyword("if")) return ParseIf();
    if (head.IsKeyword("while")) return ParseWhile();
    if (head.IsKeyword("for")) return ParseFor();
    if (head.IsKeyword("switch")) return ParseSwitch();
    if (head.IsKeyword("return")) return ParseReturn();
    if (head.IsKeyword("break") || head.IsKeyword("continue")) {
        auto stmt = std::make_unique<Stmt>();
        stmt->kind = head.IsKeyword("break") ? StmtKind::Break : StmtKind::Continue;
        stmt->position = Take().position;
        ExpectPunct(";");
        return stmt;
    }
    if (head.IsPunct("{")) {
        auto stmt = std::make_unique<Stmt>();
        stmt->kind = StmtKind::Block;
        stmt->position = head.position;
        stmt->body = ParseBlock();
        return stmt;
    }
    return ParseSimpleStatement();
}

StmtPtr Parser::ParseLet() {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = StmtKind::Let;
    stmt->position = Take().position;
    stmt->name = ExpectIdentifier("a variable name");
    // Type and value are both optional at this stage, so let x; parses with neither set.
    if (AcceptPunct(":")) {
        stmt->type = ParseType();
        if (stmt->type->name == "Void") Fail(Peek(), "a variable cannot be Void");
    }
    if (AcceptPunct("=")) stmt->value = ParseExpression();
    ExpectPunct(";");
    return stmt;
}

StmtPtr Parser::ParseIf() {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = StmtKind::If;
    stmt->position = Take().position;
    stmt->value = ParseExpression();
    stmt->body = ParseBlock();
    if (!AcceptKeyword("else")) return stmt;
    if (Peek().IsKeyword("if")) {
        // This call bypasses ParseStatement, so a long else-if chain has to be counted here. The
        // chain is stored as an elseBody holding one nested If.
        Depth depth(*this);
        stmt->elseBody.push_back(ParseIf());
    } else {
        stmt->elseBody = ParseBlock();
    }
    return stmt;
}

StmtPtr Parser::ParseWhile() {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = StmtKind::While;
    stmt->position = Take().position;
    stmt->value = ParseExpression();
    stmt->body = ParseBlock();
    return stmt;
}

StmtPtr Parser::ParseFor() {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = StmtKind::For;
    stmt->position = Take().position;
    stmt->name = ExpectIdentifier("a loop variable");
    if (!AcceptKeyword("in")) Fail(Peek(), "expected 'in', found " + Describe(Peek()));
    stmt->value = ParseExpression();
    stmt->body = ParseBlock();
    return stmt;
}

StmtPtr Parser::ParseSwitch() {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = StmtKind::Switch;
    stmt->position = Take().position;
    stmt->value = ParseExpression();
    ExpectPunct("{");
    bool sawDefault = false;
    // An error in a label or its colon throws out of this loop and abandons the whole switch,
    // while an error inside a clause body costs just that statement.
    while (!Peek().IsPunct("}") && Peek().kind != TokenKind::End) {
        SwitchClause clause;
        clause.position = Peek().position;
        if (Peek().IsKeyword("default")) {
            if (sawDefault) Fail(Peek(), "a second default");
            Take();
            sawDefault = true;
        } else if (AcceptKeyword("case")) {
            const Token& at = Peek();
            // The colon after the label is left alone, since ParseConditional takes one only after
            // a "?".
            clause.label = ParseExpression();
            if (!IsCaseConstant(*clause.label)) Fail(at, "a case takes a constant: an integer, an enum value, a string or a name");
        } else {
            Fail(Peek(), "expected 'case' or 'default', found " + Describe(Peek()));
        }
        ExpectPunct(":");
        // In case 1: case 2: the first clause gets an empty body, because the next case ends it at
        // once. A default clause reaches this point with no label set.
        while (!EndsClause(Peek())) {
            try {
                clause.body.push_back(ParseStatement());
            } catch (const ParseError&) {
                SkipTo(false);
            }
        }
        stmt->clauses.push_back(std::move(clause));
    }
    ExpectPunct("}");
    return stmt;
}

StmtPtr Parser::ParseReturn() {
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = StmtKind::Return;
    stmt->position = Take().position;
    // A bare return; leaves value unset.
    if (!Peek().IsPunct(";")) stmt->value = ParseExpression();
    ExpectPunct(";");
    return stmt;
}

StmtPtr Parser::ParseSimpleStatement() {
    auto stmt = std::make_unique<Stmt>();
    stmt->position = Peek().position;
    ExprPtr expr = ParseExpression();
    // Assignment is a statement, not an operator: the left side is parsed as an ordinary
    // expression, and the token after it decides. So a = b = c; fails at the second "=", where ";"
    // is expected.
    if (IsAssignment(Peek())) {
        stmt->kind = StmtKind::Assign;
        stmt->op = Take().text;
        stmt->target = std::move(expr);
        stmt->value = ParseExpression();
    } else {
        stmt->kind = StmtKind::Expression;
        stmt->value = std::move(expr);
    }
    ExpectPunct(";");
    return stmt;
}

}  // namespace Reds::Detail
