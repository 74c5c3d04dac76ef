#pragma once
// The game world's entities by id, as the scripts reach them: the dynamic entity system
// ("DynamicEntitySystem", from "GameInstance.GetDynamicEntitySystem") answers "GetEntity" with
// the entity of an id, or an empty handle. The game's global "ToEulerAngles" turns an
// orientation into angles (degrees; the third is yaw). The stand-in game and tests place and
// remove entities through the host side below. Game thread only.
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

// Host side. Places a game object with the id (replacing one with the same id).
Handle<Entity> AddWorldEntity(EntityID id, Vector4 position, Quaternion orientation = {0, 0, 0, 1});
// Places an entity made elsewhere (a vehicle, the local player) under its own id.
void AddWorldEntity(const Handle<Entity>& entity);
void RemoveWorldEntity(EntityID id);
// Empty when the world holds no entity with the id.
Handle<Entity> FindWorldEntity(EntityID id);
void ClearWorldEntities();

// Degrees, as the game's global computes them: roll about y, pitch about x, yaw about z.
EulerAngles QuaternionToEulerAngles(Quaternion q);

// Registers the classes and functions above; part of the game's own classes.
void RegisterWorldFunctions();

}  // namespace Engine
