/*
 * Helpers for walking parsed scripts and for spelling their types. The walkers build on each
 * other: ForEachExpr uses ForEachStmt to reach nested statements and ForEachExprIn to go down each
 * expression. The call helpers share one layout, in which operand 0 of a call is the callee and
 * the rest are its arguments. Pointers, views and spans they return refer to the tree, which must
 * outlive them.
 */
#include "tools/reds/check/script_scan.h"

namespace Reds {

// Visits an expression before its operands, so a visitor sees a call before its callee and
// arguments.
void ForEachExprIn(const Expr& expr, const std::function<void(const Expr&)>& visit) {
    visit(expr);
    for (const ExprPtr& operand : expr.operands) ForEachExprIn(*operand, visit);
}

void ForEachStmt(const Block& block, const std::function<void(const Stmt&)>& visit) {
    for (const StmtPtr& stmt : block) {
        visit(*stmt);
        ForEachStmt(stmt->body, visit);
        ForEachStmt(stmt->elseBody, visit);
        for (const SwitchClause& clause : stmt->clauses) ForEachStmt(clause.body, visit);
    }
}

void ForEachExpr(const Block& block, const std::function<void(const Expr&)>& visit) {
    // ForEachStmt already enters the nested blocks. Each statement adds only its own expressions
    // here, because going into its body as well would visit those twice.
    ForEachStmt(block, [&](const Stmt& stmt) {
        if (stmt.target) ForEachExprIn(*stmt.target, visit);
        if (stmt.value) ForEachExprIn(*stmt.value, visit);
        for (const SwitchClause& clause : stmt.clauses) {
            if (clause.label) ForEachExprIn(*clause.label, visit);
        }
    });
}

void ForEachFunction(std::span<const SourceModule> files, const std::function<void(const SourceModule&, const Function&)>& visit) {
    for (const SourceModule& file : files) {
        for (const ClassDecl& decl : file.classes) {
            for (const Function& method : decl.methods) visit(file, method);
        }
        for (const Function& function : file.functions) visit(file, function);
    }
}

// Gives the last name only, for "f(x)" as for "a.f(x)". It is empty for other callees and for
// expressions that are no calls.
std::string_view CalleeName(const Expr& call) {
    if (call.kind != ExprKind::Call) return {};
    const Expr& callee = *call.operands[0];
    if (callee.kind == ExprKind::Identifier || callee.kind == ExprKind::Member) return callee.text;
    return {};
}

const Expr* CallReceiver(const Expr& call) {
    if (call.kind != ExprKind::Call || call.operands[0]->kind != ExprKind::Member) return nullptr;
    return call.operands[0]->operands[0].get();
}

// Needs a call: subspan(1) is undefined on an expression without operands.
std::span<const ExprPtr> CallArguments(const Expr& call) { return std::span(call.operands).subspan(1); }

// CalleeName is empty for non-calls, so the kind test keeps an empty name from matching them.
bool IsCallOf(const Expr& expr, std::string_view name) { return expr.kind == ExprKind::Call && CalleeName(expr) == name; }

std::optional<std::string> StringLiteral(const Expr& expr) {
    if (expr.kind != ExprKind::String) return std::nullopt;
    return expr.text;
}

std::optional<std::string> LeadingLiteral(const Expr& expr) {
    if (expr.kind == ExprKind::String) return expr.text;
    if (expr.kind == ExprKind::Interpolated) return expr.pieces.front();
    // Follows the left side of a concatenation, so "inv:" + tab gives "inv:".
    if (expr.kind == ExprKind::Binary && expr.text == "+") return LeadingLiteral(*expr.operands[0]);
    return std::nullopt;
}

// Works from the outside in: array<ref<T>> becomes "array:handle:" and then the engine's name for
// T.
std::string EngineTypeName(const TypeRef& type, const TypeTable& table) {
    const std::string& name = type.resolved.empty() ? type.name : type.resolved;
    if (type.arguments.size() == 1) {
        std::string inner = EngineTypeName(type.arguments[0], table);
        if (name == "ref") return "handle:" + inner;
        if (name == "wref") return "whandle:" + inner;
        if (name == "array") return "array:" + inner;
    }
    return table.NativeName(name);
}

TypeRef ParseTypeText(std::string_view text) {
    TypeRef type;
    size_t open = text.find('<');
    type.name = std::string(text.substr(0, open));
    type.resolved = type.name;
    // Without a "<" the first test decides, so back() is not called on an empty text.
    if (open == std::string_view::npos || text.back() != '>') return type;
    type.arguments.push_back(ParseTypeText(text.substr(open + 1, text.size() - open - 2)));
    return type;
}

// A single String parameter and an empty result give "(String) -> Void".
std::string Signature(const std::vector<std::string>& parameters, const std::string& result) {
    std::string text = "(";
    for (size_t i = 0; i < parameters.size(); ++i) text += (i ? ", " : "") + parameters[i];
    return text + ") -> " + (result.empty() ? "Void" : result);
}

std::string Signature(const Function& function) {
    std::vector<std::string> parameters;
    for (const Parameter& parameter : function.parameters) parameters.push_back(Spell(parameter.type));
    return Signature(parameters, function.result ? Spell(*function.result) : "");
}

}  // namespace Reds
