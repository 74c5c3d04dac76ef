#pragma once
// The render set: which remote players exist as game entities, and the avatar mode they are
// spawned in.
#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Tick step.
void UpdateRenderSet(NetworkGameSystem& system, float dt);

// Natives.
Engine::String AvatarMode();
bool AvatarBench();
bool AnimLayerOn();
bool AnimLayerItp();

}  // namespace Vantorel
