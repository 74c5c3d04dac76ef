#pragma once
// The engine's exploration animation feature on a copy (jumps, landings, climbs and vaults), and
// two lookups into animation tables that the copy drive, the traversal and the animation layer
// share. Game thread.
#include <cstdint>
#include <span>

#include "platform/engine/handle.h"

namespace Vantorel {

// Applies an exploration feature for a jump or a landing under the name "exploration": type
// copydrive_jump_type (default 5) while jumping, else 0; in state 1 the phase time is taken
// modulo 0.46 s. Nothing when the feature cannot be made.
void ApplyExplorationFeature(float phaseTime, const Engine::Handle<Engine::IScriptable>& entity, int32_t jumping,
                             int32_t state);
// The same feature with the values given.
void ApplyExplorationValues(const Engine::Handle<Engine::IScriptable>& entity, int32_t type, int32_t state,
                            int32_t third, float phase);

// One clip of an animation table: length (s), gait cycle (s) and offset (s), then two values
// unused here.
struct ClipTimes {
    float length = 0, cycle = 0, offset = 0, unused[2] = {0, 0};
};
struct ClipClock {
    float time = 0;      // s
    float fallback = 0;  // the answer for a kind without a table
};

// Where in its cycle a clip stands at the clock's time: kind 1 is entry `index` of the first
// table, kind 2 of the second, kind 3 entry 8 of the second; anything else (or an entry the table
// does not have) gives the clock's fallback.
float ClipCycleTime(std::span<const ClipTimes> first, std::span<const ClipTimes> second, const ClipClock& clock,
                    int32_t kind, int32_t index);

// The share 0..1 at which an ascending curve of 17 values over 0..1 reaches x (1 at its end).
float InverseCurveLookup(std::span<const float, 17> values, float x);

}  // namespace Vantorel
