// [system]: every Get(n"...") on the scriptable-systems container names the full name of a
// script class extending ScriptableSystem, and each such class's static Get fetches itself and
// casts to itself.
#include <set>

#include "tools/reds/check/checks.h"
#include "tools/reds/check/script_scan.h"

namespace Reds {
namespace {

constexpr const char* kTag = "system";
constexpr std::string_view kSystemBase = "ScriptableSystem";
constexpr std::string_view kContainer = "ScriptableSystemsContainer";
constexpr std::string_view kContainerGetter = "GetScriptableSystemsContainer";

// The names in a function that hold the container: parameters and variables of its type, and
// variables set from GameInstance.GetScriptableSystemsContainer(...).
std::set<std::string> ContainerVariables(const Function& function) {
    std::set<std::string> names;
    auto isContainer = [](const TypeRef& type) {
        const TypeRef& inner = type.arguments.empty() ? type : type.arguments[0];
        return inner.resolved == kContainer;
    };
    for (const Parameter& parameter : function.parameters) {
        if (isContainer(parameter.type)) names.insert(parameter.name);
    }
    ForEachStmt(function.body, [&](const Stmt& stmt) {
        if (stmt.kind != StmtKind::Let) return;
        if ((stmt.type && isContainer(*stmt.type)) || (stmt.value && IsCallOf(*stmt.value, kContainerGetter))) names.insert(stmt.name);
    });
    return names;
}

// The n"..." arguments of the container's Get calls in a function.
std::vector<const Expr*> ContainerGets(const Function& function) {
    std::set<std::string> variables = ContainerVariables(function);
    std::vector<const Expr*> names;
    ForEachExpr(function.body, [&](const Expr& expr) {
        if (!IsCallOf(expr, "Get") || CallArguments(expr).size() != 1) return;
        const Expr& argument = *CallArguments(expr)[0];
        const Expr* receiver = CallReceiver(expr);
        if (argument.kind != ExprKind::Name || !receiver) return;
        bool container = IsCallOf(*receiver, kContainerGetter) ||
                         (receiver->kind == ExprKind::Identifier && variables.contains(receiver->text));
        if (container) names.push_back(&argument);
    });
    return names;
}

bool CastsTo(const Function& function, std::string_view fullName) {
    bool found = false;
    ForEachExpr(function.body, [&](const Expr& expr) {
        bool cast = expr.kind == ExprKind::Cast || (IsCallOf(expr, "Cast") && !expr.types.empty());
        if (cast && !expr.types.empty() && expr.types[0].resolved == fullName) found = true;
    });
    return found;
}

bool IsScriptSystem(const CheckContext& c, std::string_view fullName) {
    const ClassEntry* type = c.scripts.index.FindClass(fullName);
    return type && !c.scripts.IsApi(type->file) && c.scripts.index.Extends(*type, kSystemBase);
}

}  // namespace

void CheckSystems(const CheckContext& c) {
    std::set<const Expr*> reported;
    // Each system's static Get fetches its own full name and casts to itself.
    for (const auto& [name, type] : c.scripts.index.Classes()) {
        if (!IsScriptSystem(c, name)) continue;
        for (const Function& method : type.decl->methods) {
            if (method.name != "Get" || !method.isStatic) continue;
            for (const Expr* literal : ContainerGets(method)) {
                if (literal->text == name) continue;
                c.findings.Error(*type.file, literal->position, kTag,
                                 name + ".Get fetches n\"" + literal->text + "\" instead of its own full name " + name);
                reported.insert(literal);
            }
            if (!CastsTo(method, name)) {
                c.findings.Error(*type.file, method.position, kTag, name + ".Get does not cast its result to " + name);
            }
        }
    }
    ForEachFunction(c.scripts.Scripts(), [&](const SourceModule& file, const Function& function) {
        for (const Expr* literal : ContainerGets(function)) {
            if (reported.contains(literal) || IsScriptSystem(c, literal->text)) continue;
            c.findings.Error(file, literal->position, kTag,
                             "Get(n\"" + literal->text + "\") names no script class extending ScriptableSystem");
        }
    });
}

}  // namespace Reds
