#pragma once
// The render set: which remote players exist as game entities, and the avatar mode they are
// spawned in.
#include <cstdint>
#include <unordered_map>

#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// A member of the render set whose game entity vanished: how many passes in a row it was not
// found, and how often it was spawned again since.
struct LostEntityRecord {
    int32_t missedPasses = 0;
    int32_t respawns = 0;
};

struct RenderSetState {
    std::unordered_map<uint64_t, LostEntityRecord> lostEntities;
};

// Tick step.
void UpdateRenderSet(NetworkGameSystem& system, float dt);
// Game stop.
void ClearLostEntities(NetworkGameSystem& system);

// Natives.
Engine::String AvatarMode();
bool AvatarBench();
bool AnimLayerOn();
bool AnimLayerItp();

}  // namespace Vantorel
