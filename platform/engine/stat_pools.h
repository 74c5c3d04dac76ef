#pragma once
// The game's stat pools as the scripts reach them ("StatPoolsSystem", from
// "GameInstance.GetStatPoolsSystem"): each entity's pools (health, stamina, ...) by their stats
// id ("ToStatsObjectID" of the entity's id). Here every pool's maximum is 100, so a value is
// its per cent; a pool never set is full. Game thread only.
#include <cstdint>

#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// The pools' numbers, as the scripts' "gamedataStatPoolType" names them.
enum class StatPool : int32_t { Health = 0, Stamina = 1, Memory = 2 };

// Host side: the entity's pool in per cent of its maximum; 100 when never set or without a
// game instance.
float StatPoolPercent(EntityID entity, StatPool pool);
// Sets it, kept within 0 to 100; nothing without a game instance.
void SetStatPoolPercent(EntityID entity, StatPool pool, float percent);

// Engine side.
void RegisterStatPoolTypes(TypeSystem& types);
void CreateStatPoolsSystem(GameInstance& instance);

}  // namespace Engine
