#pragma once
// The appearance an item shows, as the transaction system's scripts ask and change it:
// "GetItemAppearance" (object, item) answers the item record's "appearanceName" until
// "ChangeItemAppearanceByName" (object, item, name) switched that object's item to another.
// The player's heads are records here: "Items.PlayerMaTppHead" and "Items.PlayerWaTppHead"
// (the third-person heads, in their first-person appearances "tpp_head_ma_FPP" and
// "tpp_head_wa_FPP") and "Items.PlayerFppHead". Each game instance has its own changes. Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/entity.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// Host side: what the item of that record shows on the entity.
CName ItemAppearance(EntityID entity, TweakDBID item);

// Engine side: after the transaction system and the record types.
void RegisterItemAppearanceTypes(TypeSystem& types);
void CreateItemAppearances();

}  // namespace Engine
