#pragma once
// A car's vehicle component ("VehicleComponent", a component of every car made from a record):
// "GetVehicle" answers its car. The game raises its damage events on it by name, so that the
// scripts' wrappers run: "OnVehicleOnPartDetached" (a "VehicleOnPartDetachedEvent" with the
// part's "partName") when a part falls off the car, "OnVehicleForceOccupantOut" (a
// "VehicleForceOccupantOut": the game's handler puts the player out of the car at once) and
// "OnInteractionUsed" (an "InteractionChoiceEvent" of the car's door, vehicle_door_use.h). "GetPS"
// answers the car's persistent state (vehicle_component_ps.h). The vehicle seats' statics hang on
// the same class (vehicle_seats.h). Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class Entity;
class TypeSystem;

void AddVehicleComponent(Entity& vehicle);
// Host side: the part falls off the car (its "DetachPart" keeps it) and the car's vehicle
// component hears of it; false for a car without one.
bool DetachCarPart(const Handle<Entity>& vehicle, CName part);

// The car's persistent state; null for a car without a vehicle component.
Handle<IScriptable> CarPersistentState(const Handle<Entity>& vehicle);

// Host side: the event raised by name on the car's vehicle component; false for a car without one.
bool RaiseOnVehicleComponent(const Handle<Entity>& vehicle, CName method, const Handle<IScriptable>& event);
// Host side: the game forces the car's occupants out.
bool ForceCarOccupantsOut(const Handle<Entity>& vehicle);

// Before RegisterVehicleSeatTypes.
void RegisterVehicleComponentTypes(TypeSystem& types);

}  // namespace Engine
