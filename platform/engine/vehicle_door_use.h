#pragma once
// A car's doors as the player uses them: every car made from a record carries the game's
// mountable component ("gamevehicleVehicleMountableComponent"), on which the game raises the
// enter choice that the player picks at a door ("OnInteractionChoice" with an
// "InteractionChoiceEvent": the car as "hotspot", the player as "activator", the door's layer,
// named by its seat, as "layerData.tag"). The game's own handler seats the player there. Raised
// by name, so that the scripts' wrappers run. Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"

namespace Engine {

class Entity;
class TypeSystem;

void AddMountableComponent(Entity& vehicle);
// Host side: the local player picks the enter choice of the car's door of that seat; false for a
// car without a mountable component or without a local player.
bool UseCarDoor(const Handle<Entity>& vehicle, CName seat);

// After RegisterPlayerEvents (the event class) and before the script API is bound.
void RegisterVehicleDoorUseTypes(TypeSystem& types);

}  // namespace Engine
