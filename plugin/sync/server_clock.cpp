#include "plugin/sync/server_clock.h"

namespace Vantorel {

// The snapshot and server clock work fills this; until then there is no estimate to update.
void UpdateServerClock(NetworkGameSystem&, float) {}

}  // namespace Vantorel
