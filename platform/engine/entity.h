#pragma once
// Entities of the game world ("entEntity" to the type system, "Entity" to the scripts): an id,
// a world position and a world orientation, which scripts read through "GetWorldPosition" and
// "GetWorldOrientation". The game's objects (players, NPCs, vehicles) are "gameObject"s, a kind
// of entity. Position and orientation belong to the game thread.
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

class Entity : public IScriptable {
public:
    Class* GetNativeType() override;

    EntityID entityId{};
    Vector4 position{0, 0, 0, 1};
    Quaternion orientation{0, 0, 0, 1};
};

class GameObject : public Entity {
public:
    Class* GetNativeType() override;
};

// Registers the entity classes and their script functions; the type system calls it once at
// its start.
void RegisterEntityTypes(TypeSystem& types);

}  // namespace Engine
