#pragma once
// A car's doors as the player uses them: every car made from a record carries the game's
// mountable component ("gamevehicleVehicleMountableComponent"), on which the game raises the
// enter choice that the player picks at a door ("OnInteractionChoice" with an
// "InteractionChoiceEvent": the car as "hotspot", the player as "activator", the door's layer,
// named by its seat, as "layerData.tag", the choice's record as "choice.choiceMetaData.tweakDBName",
// "Enter" for the way in). The game's own handler seats the player there. A door's other
// interactions reach the car's vehicle component as "OnInteractionUsed" with the same event.
// Raised by name, so that the scripts' wrappers run. Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class Entity;
class TypeSystem;

void AddMountableComponent(Entity& vehicle);
// Host side: the event raised by name on the car's mountable component; false for a car without one.
bool RaiseOnMountableComponent(const Handle<Entity>& vehicle, CName method, const Handle<IScriptable>& event);
// Host side: the local player picks the enter choice of the car's door of that seat; false for a
// car without a mountable component or without a local player.
bool UseCarDoor(const Handle<Entity>& vehicle, CName seat);

// Host side: the player uses another interaction (its choice record) of the car's door of that
// seat; false for a car without a vehicle component or without a local player.
bool UseCarDoorInteraction(const Handle<Entity>& vehicle, CName seat, const char* choice);

inline constexpr const char* kEnterChoice = "Enter";

// After RegisterPlayerEvents (the event class) and before the script API is bound.
void RegisterVehicleDoorUseTypes(TypeSystem& types);

}  // namespace Engine
