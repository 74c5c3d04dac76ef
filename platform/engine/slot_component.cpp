/*
 * A slot's world position is worked out at each call: its offset in body space is turned by the
 * owner's orientation and added to the owner's position. Scripts first get the component from a
 * game object, then ask it for a slot by name, which is looked up by hash. RegisterSlotTypes sets
 * the class that the component reports, so it comes before any component is made.
 */
#include "platform/engine/slot_component.h"

#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/rotations.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* slotClass = nullptr;

SlotComponent* FindSlots(Entity& entity) {
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        // The first match wins if an entity has several.
        if (auto* slots = dynamic_cast<SlotComponent*>(entity.components[i])) return slots;
    }
    return nullptr;
}

Vector4 SlotWorldPosition(const SlotComponent& component, CName name) {
    auto found = component.slots.find(name.hash);
    // Locking keeps the owner alive until the position is worked out, even if its other handles
    // go.
    Handle<Entity> owner = component.owner.Lock();
    if (found == component.slots.end() || !owner) return {0, 0, 0, 0};
    // With no rotation and the owner at (3, 4, 0), "RightHand" at (0.3, 0.2, 1) comes out as (3.3,
    // 4.2, 1).
    Vector4 offset = Rotate(owner->WorldOrientation(), found->second);
    Vector4 at = owner->WorldPosition();
    return {at.X + offset.X, at.Y + offset.Y, at.Z + offset.Z, 1};
}

void GetSlotComponent(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    SlotComponent* slots = FindSlots(*static_cast<Entity*>(context));
    if (result && slots) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(slots);
}

void GetSlotWorldPosition(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = SlotWorldPosition(*static_cast<SlotComponent*>(context), name);
}

}  // namespace

Class* SlotComponent::GetNativeType() { return slotClass; }

void AddBodySlots(Entity& entity) {
    Handle<SlotComponent> component = MakeHandle<SlotComponent>();
    component->name = NamePool::Add("slots");
    // The temporary strong handle is released on this line, so the entity must already be held
    // elsewhere or it would be destroyed here.
    component->owner = WeakHandle<Entity>(Handle<Entity>(&entity));
    const std::pair<const char*, Vector4> body[] = {
        {"Head", {0, 0, 1.7f, 0}},         {"LeftHand", {-0.3f, 0.2f, 1, 0}},   {"RightHand", {0.3f, 0.2f, 1, 0}},
        {"LeftFoot", {-0.1f, 0, 0.05f, 0}}, {"RightFoot", {0.1f, 0, 0.05f, 0}},
    };
    for (const auto& [name, offset] : body) component->slots[NamePool::Add(name).hash] = offset;
    entity.AddComponent(component);
}

void RegisterSlotTypes(TypeSystem& types) {
    slotClass = RegisterNativeClass<SlotComponent>(types, "entSlotComponent", types.GetClass("entIComponent"));
    types.SetScriptToNative("SlotComponent", "entSlotComponent");
    types.SetNativeToScript("entSlotComponent", "SlotComponent");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameObject"), "GetSlotComponent", &GetSlotComponent, {},
                      "handle:entSlotComponent");
    AddNativeFunction(FunctionKind::Member, slotClass, "GetSlotWorldPosition", &GetSlotWorldPosition, {"CName"}, "Vector4");
}

}  // namespace Engine
