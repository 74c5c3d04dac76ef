#include "plugin/sync/render_set.h"

namespace Vantorel {

// The render set work fills these; until then no remote player is spawned and no mode or layer
// is switched on.
void UpdateRenderSet(NetworkGameSystem&, float) {}

Engine::String AvatarMode() { return {}; }

bool AvatarBench() { return false; }

bool AnimLayerOn() { return false; }

bool AnimLayerItp() { return false; }

}  // namespace Vantorel
