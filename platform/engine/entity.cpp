#include "platform/engine/entity.h"

#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* entityClass = nullptr;
Class* gameObjectClass = nullptr;

void GetWorldPosition(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = static_cast<Entity*>(context)->position;
}

void GetWorldOrientation(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Quaternion*>(result) = static_cast<Entity*>(context)->orientation;
}

void AddGetter(TypeSystem& types, Class* owner, const char* name, NativeHandler handler, const char* resultType) {
    Function* function = types.CreateFunction(FunctionKind::Member, owner, name, name, handler, kFunctionNative);
    function->SetReturnType(types.GetType(CName(resultType)));
    owner->AddFunction(function);
}

template <class T>
Class* RegisterClass(TypeSystem& types, const char* name, const char* scriptName, Class* parent) {
    // Lives as long as the process, like every type of the type system.
    auto* type = NewTypeObject<NativeClass<T>>(name);
    type->parent = parent;
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    types.SetScriptToNative(scriptName, name);
    types.SetNativeToScript(name, scriptName);
    return type;
}

}  // namespace

Class* Entity::GetNativeType() { return entityClass; }

Class* GameObject::GetNativeType() { return gameObjectClass; }

void RegisterEntityTypes(TypeSystem& types) {
    entityClass = RegisterClass<Entity>(types, "entEntity", "Entity", types.GetClass("IScriptable"));
    gameObjectClass = RegisterClass<GameObject>(types, "gameObject", "GameObject", entityClass);
    AddGetter(types, entityClass, "GetWorldPosition", &GetWorldPosition, "Vector4");
    AddGetter(types, entityClass, "GetWorldOrientation", &GetWorldOrientation, "Quaternion");
}

}  // namespace Engine
