#pragma once
// Registers a native function of the engine on its owner class: a member, or a static for
// "Class.Name" calls; `parameters` and `result` are type names ("" for no result).
#include <initializer_list>

#include "platform/engine/class_type.h"
#include "platform/engine/function.h"
#include "platform/engine/type_system.h"

namespace Engine {

inline Function* AddNativeFunction(FunctionKind kind, Class* owner, const char* name, NativeHandler handler,
                                   std::initializer_list<const char*> parameters, const char* result) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic});
    Function* function = TypeSystem::Get().CreateFunction(kind, owner, name, name, handler, flags);
    for (const char* parameter : parameters) function->AddParam(parameter, "arg");
    if (*result) function->SetReturnType(result);
    if (kind == FunctionKind::Member) owner->AddFunction(function);
    if (kind == FunctionKind::Static) owner->AddStaticFunction(function);
    return function;
}

}  // namespace Engine
