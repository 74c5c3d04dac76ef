#include "plugin/core/debug_views.h"

namespace Vantorel {

// The debug view work fills these: the walk around the target, its screenshots and the turn
// towards the nearest remote player. Until then a mode switched on moves nothing.
void ObserveTick(NetworkGameSystem&, float) {}

void WatchTick(NetworkGameSystem&, float) {}

}  // namespace Vantorel
