#pragma once
// What the scripts read of how an entity is built, and whether it is shown: the resource hashes
// behind the components' references ("GetMorphHash" of
// morph-target meshes, "GetRigHash" and "GetGraphHash" of animated components), the template an
// entity was built from ("Entity.GetTemplatePath"), and an "EntityVisibilityEvent" (visible)
// queued on an entity, which hides or shows it (`Entity::shown`) when the engine raises it. Game thread.
namespace Engine {

class TypeSystem;

// Part of the game's own classes, after the appearance classes.
void RegisterEntityLookTypes(TypeSystem& types);

}  // namespace Engine
