/*
 * Gives scripts access to an object's animation controller and the inputs of its graph. Floats,
 * weights and events are stored in the component at once, while a feature is passed to
 * ApplyFeature and waits there for the animation step. The controller class must exist before the
 * functions are registered on it.
 */
#include "platform/engine/animation_controller.h"

#include "platform/engine/animation_worker.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

// Unchecked cast: it holds because the functions using it are registered on the controller class
// alone.
AnimationControllerComponent& ControllerOf(IScriptable* context) { return *static_cast<AnimationControllerComponent*>(context); }

void GetAnimationControllerComponent(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    AnimationControllerComponent* controller = FindAnimationController(*static_cast<Entity*>(context));
    // Without a controller the result stays untouched.
    if (result && controller) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(controller);
}

void ApplyFeatureNative(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name;
    Handle<IScriptable> feature;
    frame->ReadArgument(&name);
    frame->ReadArgument(&feature);
    frame->SkipEndOfArguments();
    // The component knows its owner weakly; once the owner is gone, the feature is dropped
    // silently.
    if (Handle<Entity> owner = ControllerOf(context).ownerHandle.Lock()) ApplyFeature(*owner.Get(), name, feature);
}

// SetInputFloat and SetAnimWrapperWeight: a value under a name.
template <std::map<uint64_t, float> AnimationControllerComponent::*Values>
void SetNamedValue(IScriptable* context, StackFrame* frame, void*, IType*) {
    // Values is a pointer to member, so one body serves both maps. Setting a name again overwrites
    // its earlier value.
    CName name;
    float value = 0;
    frame->ReadArgument(&name);
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    (ControllerOf(context).*Values)[name.hash] = value;
}

void PushEvent(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    // A count and not a flag, so two pushes of one name before a read still show as two.
    ++ControllerOf(context).pushedEvents[name.hash];
}

}  // namespace

void RegisterAnimationControllerFunctions(TypeSystem& types) {
    Class* controller = types.GetClass("entAnimationControllerComponent");
    // Registered in both directions, so that scripts can use the short name and native code the
    // long one.
    types.SetScriptToNative("AnimationControllerComponent", "entAnimationControllerComponent");
    types.SetNativeToScript("entAnimationControllerComponent", "AnimationControllerComponent");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameObject"), "GetAnimationControllerComponent",
                      &GetAnimationControllerComponent, {}, "handle:entAnimationControllerComponent");
    AddNativeFunction(FunctionKind::Member, controller, "ApplyFeature", &ApplyFeatureNative, {"CName", "handle:animAnimFeature"}, "");
    AddNativeFunction(FunctionKind::Member, controller, "SetInputFloat", &SetNamedValue<&AnimationControllerComponent::floatInputs>,
                      {"CName", "Float"}, "");
    AddNativeFunction(FunctionKind::Member, controller, "SetAnimWrapperWeight",
                      &SetNamedValue<&AnimationControllerComponent::wrapperWeights>, {"CName", "Float"}, "");
    AddNativeFunction(FunctionKind::Member, controller, "PushEvent", &PushEvent, {"CName"}, "");
}

}  // namespace Engine
