#include "plugin/sync/remote_vehicles.h"

namespace Vantorel {

// The remote vehicle work fills these; until then no remote car is followed, placed or kept.
void UpdateRemoteVehicles(NetworkGameSystem&, float) {}

void ErasePendingCarPlacement(NetworkGameSystem&, Engine::EntityID) {}

void ForgetCarFollowing(NetworkGameSystem&, Engine::EntityID) {}

}  // namespace Vantorel
