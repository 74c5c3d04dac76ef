#pragma once
// God modes as the scripts give and take them ("GodModeSystem", from
// "GameInstance.GetGodModeSystem"): each entity keeps the modes ("gameGodModeType": Immortal,
// Invulnerable, Mortal) that each source gave it; "ClearGodMode" takes every mode of one source
// away, "HasGodMode" asks whether any source gave the mode. Each game instance has its own.
// Game thread.
#include <cstdint>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

enum class GodMode : int32_t { Immortal = 0, Invulnerable = 1, Mortal = 2 };

// Host side, as the scripts' calls; nothing (false) without a game instance.
void AddGodMode(EntityID entity, GodMode mode, CName source);
bool HasGodMode(EntityID entity, GodMode mode);
// Each mode the entity has with a source that gave it, ordered by mode; empty without any.
struct GodModeGrant {
    GodMode mode;
    CName source;
};
std::vector<GodModeGrant> GodModesOf(EntityID entity);

void RegisterGodModeTypes(TypeSystem& types);
void CreateGodModeSystem(GameInstance& instance);

}  // namespace Engine
