/*
 * Three native handlers answer questions about an object's class by asking its virtual GetType, so
 * an instance of a script class answers with that script class and not with its native base. Each
 * handler steps over the end marker before it looks at the result pointer, so the frame is used up
 * even when the caller wants no answer. Registration looks up "IScriptable" and adds to it, so
 * that class has to exist by then.
 */
#include "platform/engine/scriptable_functions.h"

#include "platform/engine/scriptable.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

// The class that a name names; a script name goes through the name map.
Class* NamedClass(StackFrame* frame) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    return TypeSystem::Get().GetClass(name);
}

void GetClassName(IScriptable* self, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = self->GetType()->NameHash();
}

void IsA(IScriptable* self, StackFrame* frame, void* result, IType*) {
    Class* type = NamedClass(frame);
    if (result) *static_cast<bool*>(result) = type && self->GetType()->IsA(type);
}

void IsExactlyA(IScriptable* self, StackFrame* frame, void* result, IType*) {
    Class* type = NamedClass(frame);
    // Classes are compared by address, so a derived class that passes IsA fails here; a null type
    // gives false.
    if (result) *static_cast<bool*>(result) = type && self->GetType() == type;
}

void Add(TypeSystem& types, Class* owner, const char* name, NativeHandler handler, const char* result, bool takesName) {
    Function* function = types.CreateFunction(FunctionKind::Member, owner, name, name, handler, kFunctionNative);
    if (takesName) function->AddParam(types.GetType(CName("CName")), "className");
    function->SetReturnType(types.GetType(CName(result)));
    owner->AddFunction(function);
}

}  // namespace

void RegisterScriptableFunctions(TypeSystem& types) {
    Class* scriptable = types.GetClass(CName("IScriptable"));
    Add(types, scriptable, "GetClassName", &GetClassName, "CName", false);
    Add(types, scriptable, "IsA", &IsA, "Bool", true);
    Add(types, scriptable, "IsExactlyA", &IsExactlyA, "Bool", true);
}

}  // namespace Engine
