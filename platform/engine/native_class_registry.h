#pragma once
// Registering an engine class whose instances are the C++ type T.
#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {

// The native class `name` of T, derived from `parent`; it lives as long as the process, like
// every type of the type system.
template <class T>
Class* RegisterNativeClass(TypeSystem& types, const char* name, Class* parent) {
    auto* type = NewTypeObject<NativeClass<T>>(name);
    type->parent = parent;
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

}  // namespace Engine
