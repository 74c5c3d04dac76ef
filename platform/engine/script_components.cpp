/*
 * Gives scripts methods on entity components and entities: plain fields, resource hashes,
 * bindings, a component list and morph targets. Each handler reads its arguments from the stack
 * frame in declared order, steps past the end marker, and then changes the object or gives a
 * result. The registration at the end ties each handler to a class, a name and parameter types,
 * and these must agree with what the handler reads. It looks the classes up, so they have to be
 * registered beforehand.
 */
#include "platform/engine/script_components.h"

#include "platform/engine/appearance.h"
#include "platform/engine/appearance_changer.h"
#include "platform/engine/array_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/native_result.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

// A plain field read or written as is.
template <class Owner, class T, T Owner::*field>
void GetField(IScriptable* context, StackFrame* frame, void* result, IType*) {
    // The end marker is skipped even though there are no arguments, since the frame holds one
    // after an empty list too.
    frame->SkipEndOfArguments();
    GiveResult(result, static_cast<Owner*>(context)->*field);
}

// The argument is read straight into the field, so the parameter type named at registration must
// have the layout of T: "Uint64" for the uint64_t chunk mask, for example. The cast to Owner is
// unchecked and relies on the function being added to a class whose objects are Owners.
template <class Owner, class T, T Owner::*field>
void SetField(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->ReadArgument(&(static_cast<Owner*>(context)->*field));
    frame->SkipEndOfArguments();
}

template <class Owner, ResourceReference Owner::*field>
void SetResource(IScriptable* context, StackFrame* frame, void*, IType*) {
    // Scripts pass a resource as its 64-bit hash, so it is read into a plain integer first and
    // wrapped in a reference afterwards.
    uint64_t hash = 0;
    frame->ReadArgument(&hash);
    frame->SkipEndOfArguments();
    static_cast<Owner*>(context)->*field = ResourceReference{hash};
}

template <class Owner, ResourceReference Owner::*field>
void GetResource(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Only the path goes back, which is why the getter is registered with a "Uint64" result, the
    // same form the setter takes.
    GiveResult(result, (static_cast<Owner*>(context)->*field).path);
}

void BindSkeleton(IScriptable* context, StackFrame* frame, void*, IType*) {
    // Each call makes a new binding and puts it in place of the former one, so an object still
    // holding the old binding sees no change. The bind name comes first in the arguments, then the
    // slot name.
    auto binding = MakeHandle<HardTransformBinding>();
    frame->ReadArgument(&binding->bindName);
    frame->ReadArgument(&binding->slotName);
    frame->SkipEndOfArguments();
    static_cast<AnimatedComponent*>(context)->parentTransform = Handle<IScriptable>(binding);
}

void SkinMesh(IScriptable* context, StackFrame* frame, void*, IType*) {
    auto binding = MakeHandle<SkinningBinding>();
    frame->ReadArgument(&binding->bindName);
    frame->SkipEndOfArguments();
    // A mesh is bound through its skinning field, where an animated component uses its parent
    // transform, and it takes no slot name.
    static_cast<MeshComponentBase*>(context)->skinning = Handle<IScriptable>(binding);
}

void LoadAppearance(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    // Only the flag is set here; no appearance is looked up or loaded in this handler.
    static_cast<MeshComponentBase*>(context)->appearanceLoaded = true;
}

void ApplyMorphTarget(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName target;
    CName region;
    float weight = 0;
    frame->ReadArgument(&target);
    frame->ReadArgument(&region);
    frame->ReadArgument(&weight);
    frame->SkipEndOfArguments();
    auto* entity = static_cast<Entity*>(context);
    Class* managerClass = TypeSystem::Get().GetClass("entMorphTargetManagerComponent");
    Component* manager = nullptr;
    // The search stops at the first component that is a morph target manager or derives from it;
    // later ones are not considered.
    for (uint32_t i = 0; i < entity->componentCount && !manager; ++i) {
        if (entity->components[i]->GetType()->IsA(managerClass)) manager = entity->components[i];
    }
    // Without a manager, or with either name empty, nothing is applied and the script gets false.
    // The weight is passed on as given, with no range check.
    bool applied = manager && !target.IsNone() && !region.IsNone();
    // The region goes before the target here, the reverse of the order in which the script passes
    // them. Both are CNames, so swapping them would still compile.
    if (applied) ApplyMorphTargetBody(static_cast<IScriptable*>(manager), region, target, weight);
    GiveResult(result, applied);
}

void ListComponents(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The arguments are finished before this return, so the frame is left in the same state
    // whether or not there is an array to fill.
    if (!result) return;
    auto* entity = static_cast<Entity*>(context);
    auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:IScriptable"));
    // The array gets its full length once, before the loop, so that At has an element for each
    // component index. An entity without components gives an empty array.
    type->Resize(result, entity->componentCount);
    for (uint32_t i = 0; i < entity->componentCount; ++i) {
        *static_cast<Handle<IScriptable>*>(type->At(result, i)) = Handle<IScriptable>(entity->components[i]);
    }
}

// The two directions are separate entries, so both are needed for a name to resolve from script to
// native and back.
void ScriptName(TypeSystem& types, const char* native, const char* script) {
    types.SetScriptToNative(script, native);
    types.SetNativeToScript(native, script);
}

}  // namespace

void RegisterScriptComponentTypes(TypeSystem& types) {
    ScriptName(types, "entAnimatedComponent", "AnimatedComponent");
    ScriptName(types, "entIVisualComponent", "IVisualComponent");
    ScriptName(types, "entSkinnedMeshComponent", "SkinnedMeshComponent");
    ScriptName(types, "entGarmentSkinnedMeshComponent", "GarmentSkinnedMeshComponent");
    ScriptName(types, "entMorphTargetSkinnedMeshComponent", "MorphTargetSkinnedMeshComponent");
    ScriptName(types, "entMorphTargetManagerComponent", "MorphTargetManagerComponent");

    // These four go on the base component class, and the method lookup climbs to ancestors, so
    // animated and mesh components answer to them without entries of their own.
    Class* component = types.GetClass("entIComponent");
    AddNativeFunction(FunctionKind::Member, component, "GetName", &GetField<Component, CName, &Component::name>, {}, "CName");
    AddNativeFunction(FunctionKind::Member, component, "SetName", &SetField<Component, CName, &Component::name>, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, component, "IsEnabled", &GetField<Component, bool, &Component::isEnabled>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, component, "Toggle", &SetField<Component, bool, &Component::isEnabled>, {"Bool"}, "");

    Class* animated = types.GetClass("entAnimatedComponent");
    AddNativeFunction(FunctionKind::Member, animated, "SetRig", &SetResource<AnimatedComponent, &AnimatedComponent::rig>, {"Uint64"}, "");
    AddNativeFunction(FunctionKind::Member, animated, "SetGraph", &SetResource<AnimatedComponent, &AnimatedComponent::graph>, {"Uint64"},
                      "");
    // This BindTo takes two names and the mesh one below takes a single name. They share a name on
    // different classes, and a call with the other's argument count is refused.
    AddNativeFunction(FunctionKind::Member, animated, "BindTo", &BindSkeleton, {"CName", "CName"}, "");

    Class* mesh = types.GetClass("entIVisualComponent");
    AddNativeFunction(FunctionKind::Member, mesh, "SetMeshAppearance", &SetField<MeshComponentBase, CName, &MeshComponentBase::meshAppearance>, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, mesh, "SetChunkMask", &SetField<MeshComponentBase, uint64_t, &MeshComponentBase::chunkMask>, {"Uint64"}, "");
    AddNativeFunction(FunctionKind::Member, mesh, "BindTo", &SkinMesh, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, mesh, "LoadAppearance", &LoadAppearance, {}, "");

    Class* skinned = types.GetClass("entSkinnedMeshComponent");
    // The mesh resource is a field of SkinnedMeshComponent, so its setter and getter are added to
    // that class and not to the more general visual component used above.
    AddNativeFunction(FunctionKind::Member, skinned, "SetMesh", &SetResource<SkinnedMeshComponent, &SkinnedMeshComponent::mesh>,
                      {"Uint64"}, "");
    AddNativeFunction(FunctionKind::Member, skinned, "GetMesh", &GetResource<SkinnedMeshComponent, &SkinnedMeshComponent::mesh>, {},
                      "Uint64");
    AddNativeFunction(FunctionKind::Member, types.GetClass("entEntity"), "ListComponents", &ListComponents, {}, "array:handle:IScriptable");
    // The parameter order is target, region, weight, matching the handler's reads. As the first
    // two share a type, the executor cannot notice a caller that swaps them.
    AddNativeFunction(FunctionKind::Member, types.GetClass("entEntity"), "ApplyMorphTarget", &ApplyMorphTarget,
                      {"CName", "CName", "Float"}, "Bool");
}

}  // namespace Engine
