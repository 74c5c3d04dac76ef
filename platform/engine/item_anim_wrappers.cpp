/*
 * Lets scripts set the weight of one animation wrapper on a character and on the items in its
 * slots with a single call. The native function reads the arguments and hands the owner, then each
 * slotted item's object, to SetWeight, which writes into the animation controller's own map.
 */
#include "platform/engine/item_anim_wrappers.h"

#include "platform/engine/attachment_slots.h"
#include "platform/engine/entity.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

void SetWeight(IScriptable* object, CName wrapper, float weight) {
    Class* entityClass = TypeSystem::Get().GetClass("entEntity");
    // The type test has to come before the cast to Entity below.
    if (!object || !object->GetType()->IsA(entityClass)) return;
    AnimationControllerComponent* controller = FindAnimationController(*static_cast<Entity*>(object));
    if (controller) controller->wrapperWeights[wrapper.hash] = weight;
}

void SetAnimWrapperWeightOnOwnerAndItems(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> owner;
    CName wrapper;
    float weight = 0;
    frame->ReadArgument(&owner);
    frame->ReadArgument(&wrapper);
    frame->ReadArgument(&weight);
    frame->SkipEndOfArguments();
    SetWeight(owner.Get(), wrapper, weight);
    // SetWeight does not report whether the owner was an entity, so the test is repeated before
    // this cast.
    if (!owner || !owner->GetType()->IsA(TypeSystem::Get().GetClass("entEntity"))) return;
    const Entity& character = *static_cast<Entity*>(owner.Get());
    // SetWeight passes over null, so an item without an object needs no test here.
    for (const SlottedItem& item : SlottedItems(character)) SetWeight(AttachedItemObject(character, item.slot).Get(), wrapper, weight);
}

}  // namespace

void RegisterItemAnimWrapperFunctions(TypeSystem& types) {
    AddNativeFunction(FunctionKind::Static, types.GetClass("entAnimationControllerComponent"), "SetAnimWrapperWeightOnOwnerAndItems",
                      &SetAnimWrapperWeightOnOwnerAndItems, {"handle:gameObject", "CName", "Float"}, "");
}

}  // namespace Engine
