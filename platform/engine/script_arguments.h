#pragma once
// Typed arguments and results for script calls from C++ values: Arg(value) pairs a value with its
// engine type. References travel as Handle<IScriptable> ("handle:IScriptable"); the executor
// checks the object's class against the declared one.
#include <atomic>
#include <cstdint>

#include "platform/engine/game_instance.h"
#include "platform/engine/handle.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"

namespace Engine {

template <class T>
struct TypeNameOf;

#define VANTOREL_ENGINE_TYPE_NAME(type, text)           \
    template <>                                         \
    struct TypeNameOf<type> {                           \
        static constexpr const char* kName = text;      \
    };

VANTOREL_ENGINE_TYPE_NAME(bool, "Bool")
VANTOREL_ENGINE_TYPE_NAME(int32_t, "Int32")
VANTOREL_ENGINE_TYPE_NAME(uint32_t, "Uint32")
VANTOREL_ENGINE_TYPE_NAME(int64_t, "Int64")
VANTOREL_ENGINE_TYPE_NAME(uint64_t, "Uint64")
VANTOREL_ENGINE_TYPE_NAME(float, "Float")
VANTOREL_ENGINE_TYPE_NAME(double, "Double")
VANTOREL_ENGINE_TYPE_NAME(String, "String")
VANTOREL_ENGINE_TYPE_NAME(CName, "CName")
VANTOREL_ENGINE_TYPE_NAME(TweakDBID, "TweakDBID")
VANTOREL_ENGINE_TYPE_NAME(Vector3, "Vector3")
VANTOREL_ENGINE_TYPE_NAME(Vector4, "Vector4")
VANTOREL_ENGINE_TYPE_NAME(Quaternion, "Quaternion")
VANTOREL_ENGINE_TYPE_NAME(EulerAngles, "EulerAngles")
VANTOREL_ENGINE_TYPE_NAME(EntityID, "entEntityID")
VANTOREL_ENGINE_TYPE_NAME(ItemID, "gameItemID")
VANTOREL_ENGINE_TYPE_NAME(ScriptGameInstance, "ScriptGameInstance")
VANTOREL_ENGINE_TYPE_NAME(Handle<IScriptable>, "handle:IScriptable")
VANTOREL_ENGINE_TYPE_NAME(WeakHandle<IScriptable>, "whandle:IScriptable")

#undef VANTOREL_ENGINE_TYPE_NAME

// The engine type of T. Types are never unregistered, so the first answer found is kept: calls
// by name make several arguments each, and a lookup by name each time cost more than the call.
template <class T>
IType* TypeOf() {
    static std::atomic<IType*> known{nullptr};
    if (IType* type = known.load(std::memory_order_acquire)) return type;
    IType* type = TypeSystem::Get().ResolveTypeName(TypeNameOf<T>::kName);
    if (type) known.store(type, std::memory_order_release);
    return type;
}

// The value stays where it is; the argument points at it.
template <class T>
ScriptArgument Arg(T& value) {
    return {TypeOf<T>(), &value};
}

}  // namespace Engine
