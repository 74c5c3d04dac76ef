#pragma once
// A car's persistent state ("VehicleComponentPS", answered by its vehicle component's "GetPS"):
// whether its doors are locked, which doors stand open and the choices each door's layer (named
// by its seat) offers the player. Looking at a door raises "DetermineDoorActions" (layer, whether
// the player may force it) by name, whose game body hands the layer's actions to
// "PushActionsToInteractionComponent": the way in ("Enter") on an unlocked door, the force-open
// actions ("ActionDemolition", "ActionEngineering") on a locked one for a skilled player.
// "GetQuickHackActions" answers the car's quick hacks. A force-open that the player picks is
// raised by name as its action event (the door's "slotName", the car as "hotspot", the player as
// "activator") on the car's mountable component, whose game body seats the player there, and
// then on its vehicle component, whose game body opens the door. Game thread.
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class Entity;
class TypeSystem;

inline constexpr const char* kDemolitionAction = "ActionDemolition";
inline constexpr const char* kEngineeringAction = "ActionEngineering";

Handle<IScriptable> NewVehicleComponentPS(const Handle<Entity>& vehicle);

// Host side, each false for a car without a vehicle component.
bool LockCarDoors(const Handle<Entity>& vehicle, bool locked);
// The player looks at the door of that seat, with or without the skill to force it.
bool LookAtCarDoor(const Handle<Entity>& vehicle, CName seat, bool forceOpenSkill);
// The choices the door's layer offers, in the order they were pushed; none for an unknown car.
std::vector<CName> CarDoorChoices(const Handle<Entity>& vehicle, CName seat);
bool IsCarDoorOpen(const Handle<Entity>& vehicle, CName seat);
// The local player picks the force-open action (kDemolitionAction, kEngineeringAction) of the
// door of that seat; false also without a local player.
bool ForceCarDoor(const Handle<Entity>& vehicle, CName seat, const char* action);

// Before RegisterVehicleComponentTypes, after RegisterPlayerEvents.
void RegisterVehicleComponentPSTypes(TypeSystem& types);

}  // namespace Engine
