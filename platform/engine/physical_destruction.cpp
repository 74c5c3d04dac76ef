/*
 * Lets a prop be asked to break and carries that out in a later physics update. A request from a
 * script or from host code only marks the component; the update takes the mark and sets the flag
 * that scripts read back. The world's components are collected together with their entities, as
 * handles, and the step then works from that collection without touching the world. The class
 * pointer set at registration is both what the components report as their type and what the
 * collection matches them by.
 */
#include "platform/engine/physical_destruction.h"

#include <cmath>

#include "platform/engine/address_table.h"
#include "platform/engine/class_type.h"
#include "platform/engine/function.h"
#include "platform/engine/memory.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Stops the build when a change to a base class or a member moves one of these fields from its
// fixed place. The entity pointer at 0x48 takes 8 bytes, which puts the flag at 0x50.
static_assert(offsetof(PhysicalDestructionComponent, name) == 0x20);
static_assert(offsetof(PhysicalDestructionComponent, entity) == 0x48);
static_assert(offsetof(PhysicalDestructionComponent, fractured) == 0x50);
#pragma GCC diagnostic pop

// Null until RegisterDestructionTypes has run.
Class* destructionClass = nullptr;

PhysicalDestructionComponent* ComponentOf(IScriptable* context) {
    return static_cast<PhysicalDestructionComponent*>(context);
}

void IsFractured(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = ComponentOf(context)->Fractured();
}

void TriggerDestruction(IScriptable* context, StackFrame* frame, void*, IType*) {
    float velocity = 0;
    frame->ReadArgument(&velocity);
    frame->SkipEndOfArguments();
    ComponentOf(context)->RequestFracture(velocity);
}

void AddMember(TypeSystem& types, const char* name, NativeHandler handler, const char* parameter,
               const char* resultType) {
    Function* function = types.CreateFunction(FunctionKind::Member, destructionClass, name, name, handler,
                                              kFunctionNative);
    // An empty type name means that the method has no parameter, or no result.
    if (*parameter) function->AddParam(parameter, "arg");
    if (*resultType) function->SetReturnType(resultType);
    destructionClass->AddFunction(function);
}

}  // namespace

Class* PhysicalDestructionComponent::GetNativeType() { return destructionClass; }

void PhysicalDestructionComponent::RequestFracture(float velocity) {
    fractureRequested = true;
    fractureVelocity = velocity;
}

// The returned pointer owns nothing; the component lasts through the handle given to the entity.
PhysicalDestructionComponent* AddPhysicalDestruction(Entity& entity, std::string_view name) {
    Handle<PhysicalDestructionComponent> component = MakeHandle<PhysicalDestructionComponent>();
    component->name = NamePool::Add(name);
    component->entity = &entity;
    entity.AddComponent(Handle<Component>(component.Get()));
    return component.Get();
}

void UpdatePhysicalDestruction(PhysicalDestructionComponent* component, float) {
    // The exchange reads and clears the request in one step, so a request made just afterwards
    // waits for the next update instead of being lost. Two requests before one update break the
    // prop once.
    if (!component || !component->fractureRequested.exchange(false)) return;
    std::atomic_ref(component->fractured).store(1);  // the scripts may ask meanwhile
}

DestructionWork CollectDestructionWork() {
    DestructionWork work;
    for (const Handle<Entity>& entity : WorldEntities()) {
        bool any = false;
        for (uint32_t i = 0; i < entity->componentCount; ++i) {
            Component* component = entity->components[i];
            // The exact class is compared, which is what makes the cast below valid.
            if (component->GetNativeType() != destructionClass) continue;
            work.components.emplace_back(static_cast<PhysicalDestructionComponent*>(component));
            any = true;
        }
        // An entity with two such components adds two entries to the components but only one to
        // the entities.
        if (any) work.entities.push_back(entity);
    }
    return work;
}

void StepDestructionPhysics(const DestructionWork& work, float dt) {
    // Looked up at each step, so the call goes to whatever the address table gives for the id at
    // that time; with no address the step does nothing.
    auto update = reinterpret_cast<DestructionUpdateFn>(ResolveAddress(kDestructionUpdateAddressId));
    if (!update) return;
    for (const Handle<PhysicalDestructionComponent>& component : work.components) update(component.Get(), dt);
}

void RegisterDestructionTypes(TypeSystem& types) {
    auto* type = NewTypeObject<NativeClass<PhysicalDestructionComponent>>("entPhysicalDestructionComponent");
    type->parent = types.GetClass("entIComponent");
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    // Has to be set before the methods are added, as AddMember creates them on this class.
    destructionClass = type;
    AddMember(types, "IsFractured", &IsFractured, "", "Bool");
    AddMember(types, "TriggerDestruction", &TriggerDestruction, "Float", "");
}

}  // namespace Engine
