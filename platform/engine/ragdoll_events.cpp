/*
 * Registers a global native that builds a script-declared event and fills in its reason by
 * reflection, as no C++ type for that class is used here.
 */
#include "platform/engine/ragdoll_events.h"

#include "platform/engine/class_type.h"
#include "platform/engine/handle.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

// The event class is the scripts', so its field is found by name at each call.
void CreateForceRagdollEvent(IScriptable*, StackFrame* frame, void* result, IType*) {
    CName reason;
    frame->ReadArgument(&reason);
    frame->SkipEndOfArguments();
    if (!result) return;
    Class* type = TypeSystem::Get().GetClass("RagdollForceEvent");
    const Property* field = type ? type->FindProperty("reason") : nullptr;
    // Without the class or its "reason" field the result stays as the caller set it.
    if (!field) return;
    Handle<IScriptable> event(type->CreateInstance());
    // Writes at the field's offset through the field's own type; the source is a CName, so the
    // scripts must declare the field as one.
    field->type->Assign(reinterpret_cast<char*>(event.Get()) + field->offset, &reason);
    *static_cast<Handle<IScriptable>*>(result) = event;
}

}  // namespace

void RegisterRagdollEventFunctions(TypeSystem& types) {
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "CreateForceRagdollEvent", &CreateForceRagdollEvent,
                                             {"CName"}, "handle:redEvent"));
}

}  // namespace Engine
