/*
 * Builds entities over a fixed memory layout, places them in the world and lets scripts read them.
 * The constructor gives each entity a transform component through AddComponent, which owns
 * components by handle and mirrors them in the raw array fields; ReleaseComponents undoes both
 * together. Positions are converted between metres and whole units on each access.
 * RegisterEntityTypes sets the class pointers that the GetNativeType methods return, so it has to
 * run before those are used.
 */
#include "platform/engine/entity.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/appearance_changer.h"
#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_function.h"

namespace Engine {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Code that reads by offset depends on these; a member added or resized ahead of one stops the
// build here instead of shifting the field.
static_assert(offsetof(Entity, entityId) == 0x48);
static_assert(offsetof(Entity, components) == 0xA0);
static_assert(offsetof(Entity, componentCount) == 0xAC);
static_assert(offsetof(Entity, transform) == 0xB0);
static_assert(offsetof(Entity, runtimeSystems) == 0xB8);
static_assert(offsetof(Entity, attachState) == 0x156);
static_assert(offsetof(Entity, persistentState) == 0x168);
static_assert(offsetof(TransformComponent, position) == 0xE0);
static_assert(offsetof(TransformComponent, orientation) == 0xF0);
#pragma GCC diagnostic pop

Class* entityClass = nullptr;
Class* gameObjectClass = nullptr;
Class* componentClass = nullptr;
Class* transformClass = nullptr;

int32_t ToUnits(float metres) {
    double units = std::round(static_cast<double>(metres) * TransformComponent::kUnitsPerMetre);
    // NaN would pass through the clamp and make the cast undefined, so it becomes 0, and so do
    // infinities. Finite values saturate at about 16384 m either way; 3.5 m gives 458752 units.
    if (!std::isfinite(units)) return 0;
    return static_cast<int32_t>(std::clamp(units, -2147483648.0, 2147483647.0));
}

// The division is exact in double, but beyond 128 m a float can't hold each unit, so the result
// may be rounded.
float ToMetres(int32_t units) { return static_cast<float>(units / TransformComponent::kUnitsPerMetre); }

Entity* EntityOf(IScriptable* context) { return static_cast<Entity*>(context); }

// Steps the frame past the call's arguments even when the caller takes no result; the getters
// below follow the same pattern.
void GetWorldPosition(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = EntityOf(context)->WorldPosition();
}

void GetWorldOrientation(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Quaternion*>(result) = EntityOf(context)->WorldOrientation();
}

void GetLinearVelocity(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = EntityOf(context)->linearVelocity;
}

void GetEntityID(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<EntityID*>(result) = EntityOf(context)->entityId;
}

void IsAttached(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = EntityOf(context)->IsAttached();
}

bool IsDefined(EntityID id) { return id.hash != 0; }
uint64_t GetHash(EntityID id) { return id.hash; }
String ToDebugString(EntityID id) { return std::to_string(id.hash); }

void AddGetter(TypeSystem& types, Class* owner, const char* name, NativeHandler handler, const char* resultType) {
    Function* function = types.CreateFunction(FunctionKind::Member, owner, name, name, handler, kFunctionNative);
    function->SetReturnType(types.GetType(CName(resultType)));
    owner->AddFunction(function);
}

// Registers the class under its native name and maps the script name both ways, so that
// "entEntity" and "Entity" find the same class. The parent has to exist already, as its pointer is
// stored here.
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

Class* Component::GetNativeType() { return componentClass; }

Class* TransformComponent::GetNativeType() { return transformClass; }

Entity::Entity() {
    runtimeSystems = RuntimeSystemsBlock();
    Handle<TransformComponent> placed = MakeHandle<TransformComponent>();
    // The raw pointer stays valid because AddComponent keeps the handle. Being added first, the
    // transform is released last.
    transform = placed.Get();
    AddComponent(placed);
}

// Finds the list empty when Uninitialize already ran; otherwise the components go here.
Entity::~Entity() { ReleaseComponents(); }

void Entity::Uninitialize() { ReleaseComponents(); }

// Components go in the reverse of their making, as the engine takes an entity apart: the
// locomotion that engine workers step leaves (and waits for a step under way) before the
// transform that the step moves is freed.
void Entity::ReleaseComponents() {
    // The array and the count give a component up before its handle does, so the count doesn't
    // cover one that is already freed.
    while (!ownedComponents_.empty()) {
        componentArray_.pop_back();
        componentCount = static_cast<uint32_t>(componentArray_.size());
        ownedComponents_.pop_back();
    }
    // The position and orientation methods read through this pointer without a check, so they
    // can't be called from here on.
    transform = nullptr;
}

Class* Entity::GetNativeType() { return entityClass; }

Class* GameObject::GetNativeType() { return gameObjectClass; }

// Engine workers move entities beside the game thread, which reads and places them: each number
// of the transform is read and written whole.
namespace {

template <class T>
T LoadWhole(const T& field) {
    // `atomic_ref` wants a non-const object, hence the cast; nothing is written. Relaxed order
    // keeps one number whole but doesn't tie it to its neighbours, so x and y may come from
    // different steps.
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void StoreWhole(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

}  // namespace

Vector4 Entity::WorldPosition() const {
    const int32_t* p = transform->position;
    return {ToMetres(LoadWhole(p[0])), ToMetres(LoadWhole(p[1])), ToMetres(LoadWhole(p[2])), 1};
}

void Entity::SetWorldPosition(Vector4 position) {
    // W is ignored, and reads return 1 for it. A Y of -20 m is stored as -2621440.
    StoreWhole(transform->position[0], ToUnits(position.X));
    StoreWhole(transform->position[1], ToUnits(position.Y));
    StoreWhole(transform->position[2], ToUnits(position.Z));
}

Quaternion Entity::WorldOrientation() const {
    const float* q = transform->orientation;
    return {LoadWhole(q[0]), LoadWhole(q[1]), LoadWhole(q[2]), LoadWhole(q[3])};
}

void Entity::SetWorldOrientation(Quaternion q) {
    StoreWhole(transform->orientation[0], q.i);
    StoreWhole(transform->orientation[1], q.j);
    StoreWhole(transform->orientation[2], q.k);
    StoreWhole(transform->orientation[3], q.r);
}

void Entity::AddComponent(const Handle<Component>& component) {
    ownedComponents_.push_back(component);
    componentArray_.push_back(component.Get());
    // Growing the vector may move its storage, so the pointer and capacity are taken afresh after
    // each push.
    components = componentArray_.data();
    componentCapacity = static_cast<uint32_t>(componentArray_.capacity());
    componentCount = static_cast<uint32_t>(componentArray_.size());
}

void RegisterEntityTypes(TypeSystem& types) {
    Class* scriptable = types.GetClass("IScriptable");
    // Parents come first, since each call takes the parent's pointer: `entityClass` before the
    // game object, `componentClass` before the transform.
    entityClass = RegisterClass<Entity>(types, "entEntity", "Entity", scriptable);
    gameObjectClass = RegisterClass<GameObject>(types, "gameObject", "GameObject", entityClass);
    componentClass = RegisterClass<Component>(types, "entIComponent", "IComponent", scriptable);
    transformClass = RegisterClass<TransformComponent>(types, "entTransformComponent", "TransformComponent", componentClass);
    AddGetter(types, entityClass, "GetWorldPosition", &GetWorldPosition, "Vector4");
    AddGetter(types, entityClass, "GetWorldOrientation", &GetWorldOrientation, "Quaternion");
    AddGetter(types, entityClass, "GetLinearVelocity", &GetLinearVelocity, "Vector4");
    AddGetter(types, entityClass, "GetEntityID", &GetEntityID, "entEntityID");
    AddGetter(types, entityClass, "IsAttached", &IsAttached, "Bool");
}

void RegisterEntityIdFunctions() {
    Class* idStatics = StructStatics(CName("entEntityID"));
    // `ValueHandler` turns the plain functions above into native handlers, so they deal with no
    // stack frame themselves.
    AddNativeFunction(FunctionKind::Static, idStatics, "IsDefined", &ValueHandler<&IsDefined>, {"entEntityID"}, "Bool");
    AddNativeFunction(FunctionKind::Static, idStatics, "GetHash", &ValueHandler<&GetHash>, {"entEntityID"}, "Uint64");
    AddNativeFunction(FunctionKind::Static, idStatics, "ToDebugString", &ValueHandler<&ToDebugString>, {"entEntityID"}, "String");
}

}  // namespace Engine
