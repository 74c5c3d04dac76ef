#pragma once
// The voice step of the tick (NetworkGameSystem::UpdateVoice): while logged in, voice starts
// once, sends what it captured, and hears every speaker placed around the local player.
#include "platform/engine/value_types.h"

namespace Vantorel {

// The listener's heading in degrees from the player's world orientation.
float ListenerHeading(Engine::Quaternion orientation);

// Ears sit this far above a player's position.
inline constexpr float kEarHeight = 1.6f;

}  // namespace Vantorel
