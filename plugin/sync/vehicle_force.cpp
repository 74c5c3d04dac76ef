#include "plugin/sync/vehicle_force.h"

namespace VehicleForce {

// The vehicle force work fills these; until then no car is switched.
void ProbeOnce() {}

void WorldChanged() {}

void Forget(Engine::EntityID) {}

}  // namespace VehicleForce
