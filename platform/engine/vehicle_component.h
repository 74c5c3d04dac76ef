#pragma once
// A car's vehicle component ("VehicleComponent", a component of every car made from a record):
// "GetVehicle" answers its car. The game raises its damage events on it by name, so that the
// scripts' wrappers run: "OnVehicleOnPartDetached" (a "VehicleOnPartDetachedEvent" with the
// part's "partName") when a part falls off the car. The vehicle seats' statics hang on the same
// class (vehicle_seats.h). Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"

namespace Engine {

class Entity;
class TypeSystem;

void AddVehicleComponent(Entity& vehicle);
// Host side: the part falls off the car (its "DetachPart" keeps it) and the car's vehicle
// component hears of it; false for a car without one.
bool DetachCarPart(const Handle<Entity>& vehicle, CName part);

// Before RegisterVehicleSeatTypes.
void RegisterVehicleComponentTypes(TypeSystem& types);

}  // namespace Engine
