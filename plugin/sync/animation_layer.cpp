#include "plugin/sync/animation_layer.h"

namespace Vantorel {

// The animation layer work fills these; until then no copy has a layer to pause or strike.
void LayerPause(NetworkGameSystem&, Engine::EntityID, float) {}

bool LayerStrike(NetworkGameSystem&, Engine::EntityID, int32_t, int32_t) { return false; }

}  // namespace Vantorel
