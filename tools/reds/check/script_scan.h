#pragma once
// Reading the scripts' syntax trees for the checks: walking every expression of a body, the
// parts of a call, the engine type name of a script type, and signatures as text.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/reds/check/type_table.h"
#include "platform/scriptsyntax/ast.h"

namespace Reds {

// Every expression of the block, outer ones before the ones inside them.
void ForEachExpr(const Block& block, const std::function<void(const Expr&)>& visit);
void ForEachExprIn(const Expr& expr, const std::function<void(const Expr&)>& visit);
// Every statement of the block, nested ones included.
void ForEachStmt(const Block& block, const std::function<void(const Stmt&)>& visit);

// Every function of the files: the classes' methods and the top-level functions.
void ForEachFunction(std::span<const SourceModule> files, const std::function<void(const SourceModule&, const Function&)>& visit);

// A call's function name: "F" for F(...) and x.F(...); empty for anything else.
std::string_view CalleeName(const Expr& call);
// The object of x.F(...); null for F(...).
const Expr* CallReceiver(const Expr& call);
// The call's arguments (its operands after the callee).
std::span<const ExprPtr> CallArguments(const Expr& call);
bool IsCallOf(const Expr& expr, std::string_view name);

// The text a string literal holds; nothing for any other expression.
std::optional<std::string> StringLiteral(const Expr& expr);
// The literal text an expression starts with: a string literal, the left end of a "+" chain,
// the first piece of an interpolated string.
std::optional<std::string> LeadingLiteral(const Expr& expr);

// A resolved script type as the engine names it: ref<X> is "handle:" and X's engine name,
// wref<X> "whandle:", array<X> "array:"; other names go through the script-to-native map.
std::string EngineTypeName(const TypeRef& type, const TypeTable& table);
// A script type written as text ("ref<Entity>") whose names are full names.
TypeRef ParseTypeText(std::string_view text);

// "(ref<Entity>, Float) -> Bool" from a declaration, with the names as written.
std::string Signature(const Function& function);
std::string Signature(const std::vector<std::string>& parameters, const std::string& result);

}  // namespace Reds
