#pragma once
// The game's targeting system as the scripts ask it for what is around an object
// ("TargetingSystem" from "GameInstance.GetTargetingSystem"): "GetObjectsAround" (origin, radius)
// answers every game object of the world whose position lies within the radius of the origin's,
// the origin left out, attached or not yet; "GetLookAtObject" (instigator, ignoreTransparent,
// lookAtVehicles) the game object the camera looks at (the nearest ahead within 100 m whose position
// lies within 2 m of the line of sight, never the instigator), or null. Game thread.

namespace Engine {

class GameInstance;
class TypeSystem;

void RegisterTargetingSystemTypes(TypeSystem& types);
void CreateTargetingSystem(GameInstance& instance);

}  // namespace Engine
