#pragma once
// Components as scripts handle them on a built entity (classes in appearance.h): made with
// "new" under their script names (AnimatedComponent, SkinnedMeshComponent,
// GarmentSkinnedMeshComponent, MorphTargetSkinnedMeshComponent, MorphTargetManagerComponent),
// named, filled, bound ("BindTo": a hard transform binding with bind and slot for a skeleton,
// a skinning binding for a mesh) and added to the entity ("AddComponent"); listed in order as a
// script array ("ListComponents"), read back by name and
// state, switched ("Toggle"), meshes' appearances loaded ("LoadAppearance"). An entity applies a
// morph target ("ApplyMorphTarget" target, region, weight) through its morph-target manager:
// false without one or without a target or region. Game thread.

namespace Engine {

class TypeSystem;

// After RegisterAppearanceTypes.
void RegisterScriptComponentTypes(TypeSystem& types);

}  // namespace Engine
