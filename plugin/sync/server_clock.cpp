#include "plugin/sync/server_clock.h"

namespace Vantorel {

// The snapshot and server clock work fills this; until then there is no estimate to update
// or to base on a batch.
void UpdateServerClock(NetworkGameSystem&, float) {}

void UpdateBatchTimeBase(NetworkGameSystem&, uint32_t) {}

}  // namespace Vantorel
