// [hook]: a @wrapMethod or @replaceMethod names a method its class has, with the same
// parameter types and result; wrappedMethod(...) stands only in a @wrapMethod body, with that
// method's arity; an added field or method does not collide with a member of its class. (An
// annotation whose class does not exist is reported by the index, with this tag.)
#include "tools/reds/check/checks.h"
#include "tools/reds/check/script_scan.h"

namespace Reds {
namespace {

// Holds hook annotations against the class they name and records disagreements as errors.
// CheckHooks makes two passes: the first takes the index's annotated entries and sends wraps and
// replacements to CheckTarget and the other kinds to CheckAddition, the second searches function
// bodies for wrappedMethod calls. Types are compared by their resolved names, so names must be
// resolved before this runs. The passes share no state but the findings.
constexpr const char* kTag = "hook";

// Compares the resolved names, then the type arguments in depth: for array<Int32> against
// array<Float> the outer names and the count of 1 agree, and the recursive call on the argument
// returns false. The counts are compared first, which keeps b.arguments[i] in range.
bool SameTypes(const TypeRef& a, const TypeRef& b) {
    if (a.resolved != b.resolved || a.arguments.size() != b.arguments.size()) return false;
    for (size_t i = 0; i < a.arguments.size(); ++i) {
        if (!SameTypes(a.arguments[i], b.arguments[i])) return false;
    }
    return true;
}

// Parameter names are not compared, so a hook may rename its parameters.
bool SameSignature(const Function& a, const Function& b) {
    if (a.parameters.size() != b.parameters.size() || a.result.has_value() != b.result.has_value()) return false;
    for (size_t i = 0; i < a.parameters.size(); ++i) {
        if (!SameTypes(a.parameters[i].type, b.parameters[i].type)) return false;
    }
    // Both or neither have a result by now, so b.result can be read whenever a.result is set.
    return !a.result || SameTypes(*a.result, *b.result);
}

// The class's own method of that name, declared in the class itself (not added by a script).
const Function* OwnMethod(const ClassEntry& type, std::string_view name) {
    for (const Function& method : type.decl->methods) {
        if (method.name == name) return &method;
    }
    return nullptr;
}

void CheckTarget(const CheckContext& c, const AnnotatedEntry& entry) {
    const Function& hook = *entry.function;
    const char* annotation = AnnotationName(hook.annotation.kind);
    const Function* target = OwnMethod(*entry.target, hook.name);
    if (!target) {
        c.findings.Error(*entry.file, hook.position, kTag,
                         std::string("@") + annotation + "(" + hook.annotation.target.name + ") " + hook.name + ": " +
                             entry.target->fullName + " has no method " + hook.name);
        return;
    }
    if (SameSignature(hook, *target)) return;
    c.findings.Error(*entry.file, hook.position, kTag,
                     std::string("@") + annotation + "(" + hook.annotation.target.name + ") " + hook.name + Signature(hook) +
                         " differs from " + entry.target->fullName + "." + hook.name + Signature(*target));
}

// `except` is the address of the addition under test, which would otherwise collide with its own
// entry in the added lists. Two additions of one name have different addresses, so each is
// reported against the other.
bool HasMember(const ClassEntry& type, std::string_view name, const void* except) {
    for (const Field& field : type.decl->fields) {
        if (field.name == name) return true;
    }
    for (const Function& method : type.decl->methods) {
        if (method.name == name) return true;
    }
    for (const Field* field : type.addedFields) {
        if (field != except && field->name == name) return true;
    }
    for (const Function* method : type.addedMethods) {
        if (method != except && method->name == name) return true;
    }
    return false;
}

void CheckAddition(const CheckContext& c, const AnnotatedEntry& entry) {
    const std::string& name = entry.function ? entry.function->name : entry.field->name;
    const void* self = entry.function ? static_cast<const void*>(entry.function) : static_cast<const void*>(entry.field);
    if (!HasMember(*entry.target, name, self)) return;
    const Annotation& annotation = entry.function ? entry.function->annotation : entry.field->annotation;
    Position at = entry.function ? entry.function->position : entry.field->position;
    c.findings.Error(*entry.file, at, kTag,
                     std::string("@") + AnnotationName(annotation.kind) + "(" + annotation.target.name + ") " + name + ": " +
                         entry.target->fullName + " already has a member " + name);
}

void CheckWrappedCalls(const CheckContext& c, const SourceModule& file, const Function& function) {
    bool wrapper = function.annotation.kind == AnnotationKind::WrapMethod;
    ForEachExpr(function.body, [&](const Expr& expr) {
        // A call on a receiver, such as x.wrappedMethod(), is an ordinary method call and is
        // passed over.
        if (!IsCallOf(expr, "wrappedMethod") || CallReceiver(expr)) return;
        size_t arguments = CallArguments(expr).size();
        // A @replaceMethod body counts as outside too. In a wrapper with two parameters,
        // wrappedMethod(a) has one argument and is reported.
        if (!wrapper) {
            c.findings.Error(file, expr.position, kTag, "wrappedMethod() outside a @wrapMethod function");
        } else if (arguments != function.parameters.size()) {
            c.findings.Error(file, expr.position, kTag,
                             "wrappedMethod() takes " + std::to_string(function.parameters.size()) + " arguments in " +
                                 function.name + ", not " + std::to_string(arguments));
        }
    });
}

}  // namespace

void CheckHooks(const CheckContext& c) {
    for (const AnnotatedEntry& entry : c.scripts.index.Annotated()) {
        // Without a target there is no class to compare with, and CheckTarget and CheckAddition
        // dereference it unchecked.
        if (!entry.target || c.scripts.IsApi(entry.file)) continue;
        AnnotationKind kind = entry.function ? entry.function->annotation.kind : entry.field->annotation.kind;
        if (kind == AnnotationKind::WrapMethod || kind == AnnotationKind::ReplaceMethod) {
            CheckTarget(c, entry);
        } else {
            CheckAddition(c, entry);
        }
    }
    // This pass is not limited to annotated entries, because a misplaced wrappedMethod call can
    // stand in a function without an annotation.
    ForEachFunction(c.scripts.Scripts(), [&](const SourceModule& file, const Function& function) { CheckWrappedCalls(c, file, function); });
}

}  // namespace Reds
