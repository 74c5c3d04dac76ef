#pragma once
// Status effects on entities ("StatusEffectSystem", from "GameInstance.GetStatusEffectSystem"):
// "ApplyStatusEffect" puts an effect record on an entity, "RemoveStatusEffect" takes it off and
// "HasStatusEffect" answers whether it is on, "ObjectHasStatusEffectWithTag" whether an effect
// with the gameplay tag is on (tags are set by the host: no effect record carries any). A
// restriction such as "GameplayRestriction.NoMovement" is only held here: nothing walks the player.
// Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side, for the current game instance (false without one).
bool HasStatusEffect(EntityID entity, TweakDBID effect);
bool HasStatusEffectWithTag(EntityID entity, CName tag);
void SetStatusEffectTag(EntityID entity, CName tag, bool on);

void RegisterStatusEffectTypes(TypeSystem& types);
void CreateStatusEffectSystem(GameInstance& instance);

}  // namespace Engine
