#include "plugin/sync/world_vehicles.h"

namespace Vantorel {

// The world vehicle work fills these; until then no world car is driven or leased here.
void DriveRemote(NetworkGameSystem&, Engine::EntityID, bool) {}

void ForgetLeasedCar(NetworkGameSystem&, Engine::EntityID) {}

bool IsLeasedCar(NetworkGameSystem&, Engine::EntityID) { return false; }

void TickWorldCarLease(NetworkGameSystem&, float) {}

}  // namespace Vantorel
