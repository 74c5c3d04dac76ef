/*
 * Lets scripts look up a global function by name, run it and unpack its result. GetGlobalFunction
 * wraps the found function in a ReflectionStaticFunc handle, Call runs that function into a local
 * buffer and hands the value on as a Variant, and FromVariant turns such a Variant into an Int32.
 * RegisterReflectionTypes has to run first, because it sets the class pointer that the wrapper
 * reports as its type.
 */
#include "platform/engine/reflection.h"

#include <cstddef>

#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_call.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/variant.h"

namespace Engine {
namespace {

Class* staticFuncClass = nullptr;

class ReflectionStaticFunc final : public IScriptable {
public:
    Class* GetNativeType() override { return staticFuncClass; }
    // Set by GetGlobalFunction right after creation; Call reads it without a null check.
    Function* function = nullptr;
};

void GetGlobalFunction(IScriptable*, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    // The arguments are consumed before the early return, so the frame is left in the same place
    // whether or not the function was found.
    frame->SkipEndOfArguments();
    Function* function = FindGlobalFunction(name);
    if (!result || !function) return;
    Handle<ReflectionStaticFunc> found = MakeHandle<ReflectionStaticFunc>();
    found->function = function;
    *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(found);
}

void Call(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Function* function = static_cast<ReflectionStaticFunc*>(context)->function;
    IType* type = function->ReturnType();
    // Results are small values here (a number, a name, a handle).
    alignas(std::max_align_t) std::byte slot[64];
    // A missing result, a function without a return type, a value over 64 bytes or one with
    // parameters ends the call here, before anything runs, and the Variant stays as the caller
    // passed it.
    if (!result || !type || type->Size() > sizeof slot || !function->Params().empty()) return;
    void* value = slot;
    type->Construct(value);
    ScriptArgument out{type, value};
    // The Variant is written only when execution succeeds. The slot was constructed before the
    // call, so it is destructed on both outcomes.
    if (ExecuteFunction(function, nullptr, nullptr, 0, &out)) *static_cast<Variant*>(result) = Variant(type, value);
    type->Destruct(value);
}

void FromVariant(IScriptable*, StackFrame* frame, void* result, IType*) {
    Variant variant;
    frame->ReadArgument(&variant);
    frame->SkipEndOfArguments();
    // As gives null when the variant does not hold an Int32, and that becomes 0, so a caller
    // cannot tell it from a stored 0.
    const void* number = variant.As(TypeSystem::Get().GetType("Int32"));
    if (result) *static_cast<int32_t*>(result) = number ? *static_cast<const int32_t*>(number) : 0;
}

}  // namespace

void RegisterReflectionTypes(TypeSystem& types) {
    auto* reflection = NewTypeObject<AbstractClass>("Reflection", types.GetClass("IScriptable"));
    types.RegisterType(reflection, types.NextAsyncTypeId());
    // The class must exist before "Call" can be added to it as a member.
    staticFuncClass = RegisterNativeClass<ReflectionStaticFunc>(types, "ReflectionStaticFunc", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Static, reflection, "GetGlobalFunction", &GetGlobalFunction, {"CName"}, "handle:ReflectionStaticFunc");
    AddNativeFunction(FunctionKind::Member, staticFuncClass, "Call", &Call, {}, "Variant");
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "FromVariant", &FromVariant, {"Variant"}, "Int32"));
}

}  // namespace Engine
