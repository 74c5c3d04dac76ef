#pragma once
// The game's targeting system as the scripts ask it for what is around an object
// ("TargetingSystem" from "GameInstance.GetTargetingSystem"): "GetObjectsAround" (origin, radius)
// answers every game object of the world whose position lies within the radius of the origin's,
// the origin left out, attached or not yet. "GetLookAtObject" (instigator, requireVisible,
// ignoreTransparent) answers the game object under the crosshair: the first box that the active
// camera's ray meets within 100 m, the instigator's own left out, or null. A game object is seen
// by the ray only once the host gave it a box (half extents along the world axes around its
// position); each game instance has its own boxes. Game thread.
#include "platform/engine/entity.h"
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side; nothing without a game instance.
void SetLookAtBox(EntityID id, Vector4 halfExtents);

void RegisterTargetingSystemTypes(TypeSystem& types);
void CreateTargetingSystem(GameInstance& instance);

}  // namespace Engine
