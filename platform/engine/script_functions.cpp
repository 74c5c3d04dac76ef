/*
 * Turns C++ callables with declared signatures into functions and classes that the type system
 * knows. The three function definers share one helper, which resolves every declared type name
 * before it creates anything and gives null for an unknown one. Each definer then attaches a
 * non-null result where its kind belongs: the owner's methods, the owner's statics or the global
 * functions.
 */
#include "platform/engine/script_functions.h"

#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Function* Define(FunctionKind kind, Class* owner, std::string name, const ScriptSignature& signature,
                 ScriptBody body) {
    TypeSystem& types = TypeSystem::Get();
    for (const std::string& type : signature.parameterTypes) {
        if (!types.ResolveTypeName(type)) return nullptr;
    }
    if (!signature.returnType.empty() && !types.ResolveTypeName(signature.returnType)) return nullptr;
    // Globals carry the static flag too, since neither kind runs on an object. There is no native
    // flag and the handler is null; what runs is the scriptBody set below.
    uint32_t flags = kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic};
    Function* function = types.CreateFunction(kind, owner, name, name, nullptr, flags);
    for (const std::string& type : signature.parameterTypes) function->AddParam(type, "arg");
    if (!signature.returnType.empty()) function->SetReturnType(signature.returnType);
    function->scriptBody = std::move(body);
    return function;
}

}  // namespace

Class* DefineScriptClass(std::string_view name, Class* parent) {
    TypeSystem& types = TypeSystem::Get();
    // A taken name wins over the arguments: the existing class comes back with the parent it
    // already has, even if another parent was asked for.
    if (Class* existing = types.GetClass(CName(name))) return existing;
    auto* type = NewTypeObject<ScriptClass>(std::string(name));
    type->parent = parent ? parent : types.GetClass("IScriptable");
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

Function* DefineScriptMethod(Class* owner, std::string name, const ScriptSignature& signature, ScriptBody body) {
    Function* function = Define(FunctionKind::Member, owner, std::move(name), signature, std::move(body));
    if (function) owner->AddFunction(function);
    return function;
}

Function* DefineScriptStatic(Class* owner, std::string name, const ScriptSignature& signature, ScriptBody body) {
    Function* function = Define(FunctionKind::Static, owner, std::move(name), signature, std::move(body));
    if (function) owner->AddStaticFunction(function);
    return function;
}

Function* DefineScriptGlobal(std::string name, const ScriptSignature& signature, ScriptBody body) {
    Function* function = Define(FunctionKind::Global, nullptr, std::move(name), signature, std::move(body));
    if (function) TypeSystem::Get().RegisterFunction(function);
    return function;
}

}  // namespace Engine
