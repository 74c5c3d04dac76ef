/*
 * Gives scripts read access to resource hashes and an entity's template path, and lets a
 * visibility event change whether the entity is shown. The getters copy a stored value out of the
 * component or entity. The event arrives through the entity's own `OnVisibilityEvent` callback,
 * which the registration at the end adds along with the event's class.
 */
#include "platform/engine/entity_looks.h"

#include <cstddef>

#include "platform/engine/appearance.h"
#include "platform/engine/entity.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* visibilityEventClass = nullptr;

class VisibilityEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return visibilityEventClass; }
    bool visible = true;
};

// One handler serves several getters: the member pointer picks the reference at compile time. The
// cast to `T` is unchecked, so the handler belongs only on a class that is a `T`.
template <class T, ResourceReference T::* reference>
void HashOf(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<uint64_t*>(result) = (static_cast<T*>(context)->*reference).path;
}

void GetTemplatePath(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<ResRef*>(result) = ResRef{static_cast<Entity*>(context)->templatePath};
}

void OnVisibilityEvent(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    // An empty handle or an event of another class leaves `shown` as it was; the cast below relies
    // on this test.
    if (!event || !event->GetType()->IsA(visibilityEventClass)) return;
    static_cast<Entity*>(context)->shown = static_cast<VisibilityEvent*>(event.Get())->visible;
}

void AddHashGetter(TypeSystem& types, const char* owner, const char* name, NativeHandler handler) {
    AddNativeFunction(FunctionKind::Member, types.GetClass(owner), name, handler, {}, "Uint64");
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void RegisterEntityLookTypes(TypeSystem& types) {
    AddHashGetter(types, "entMorphTargetSkinnedMeshComponent", "GetMorphHash",
                  &HashOf<MorphTargetSkinnedMeshComponent, &MorphTargetSkinnedMeshComponent::morphResource>);
    AddHashGetter(types, "entAnimatedComponent", "GetRigHash", &HashOf<AnimatedComponent, &AnimatedComponent::rig>);
    AddHashGetter(types, "entAnimatedComponent", "GetGraphHash", &HashOf<AnimatedComponent, &AnimatedComponent::graph>);
    Class* entity = types.GetClass("entEntity");
    AddNativeFunction(FunctionKind::Member, entity, "GetTemplatePath", &GetTemplatePath, {}, "ResRef");
    // Set before the callback is added, since its parameter type names this class and the handler
    // compares events with this pointer.
    visibilityEventClass = RegisterNativeClass<VisibilityEvent>(types, "entVisibilityEvent", types.GetClass("redEvent"));
    types.SetScriptToNative("EntityVisibilityEvent", "entVisibilityEvent");
    types.SetNativeToScript("entVisibilityEvent", "EntityVisibilityEvent");
    // The scripts' property is the C++ member itself, reached by offset, so what they set is what
    // the handler reads.
    visibilityEventClass->AddProperty("Bool", "visible", offsetof(VisibilityEvent, visible));
    Function* onVisibility =
        types.CreateFunction(FunctionKind::Member, entity, "OnVisibilityEvent", "OnVisibilityEvent", &OnVisibilityEvent, kFunctionNative | kFunctionEvent);
    onVisibility->AddParam("handle:entVisibilityEvent", "evt");
    entity->AddFunction(onVisibility);
}
#pragma GCC diagnostic pop

}  // namespace Engine
