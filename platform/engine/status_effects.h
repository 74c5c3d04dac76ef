#pragma once
// Status effects on entities ("StatusEffectSystem", from "GameInstance.GetStatusEffectSystem"):
// "ApplyStatusEffect" puts an effect record on an entity, "RemoveStatusEffect" takes it off and
// "HasStatusEffect" answers whether it is on. A restriction such as
// "GameplayRestriction.NoMovement" is only held here: nothing walks the player. Game thread.
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side, for the current game instance (false without one).
bool HasStatusEffect(EntityID entity, TweakDBID effect);

void RegisterStatusEffectTypes(TypeSystem& types);
void CreateStatusEffectSystem(GameInstance& instance);

}  // namespace Engine
