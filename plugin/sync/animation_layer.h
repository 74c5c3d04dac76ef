#pragma once
// The plug-in's animation layer on remote copies.
#include <cstdint>

#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Natives.
void LayerPause(NetworkGameSystem& system, Engine::EntityID entity, float seconds);
bool LayerStrike(NetworkGameSystem& system, Engine::EntityID entity, int32_t weapon, int32_t index);

}  // namespace Vantorel
