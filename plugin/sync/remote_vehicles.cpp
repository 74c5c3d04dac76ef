#include "plugin/sync/remote_vehicles.h"

namespace Vantorel {

// The remote vehicle work fills this; until then no remote car is followed.
void UpdateRemoteVehicles(NetworkGameSystem&, float) {}

}  // namespace Vantorel
