#pragma once
// The game's own item actions on the local player's items, as its inventory menu and quick use
// start them: each raises the script function of "ItemActionsHelper" by its name with the player
// and the item ("DropItem" (executor, item); "DisassembleItem" (executor, item, quantity);
// "ConsumeItem", "EatItem" and "DrinkItem" (executor, item, from inventory)), so that the scripts'
// wrapped functions run first. Game thread.
#include <cstdint>
#include <string_view>

#include "platform/engine/value_types.h"

namespace Engine {

enum class ItemAction { kDrop, kDisassemble, kConsume, kEat, kDrink };

// Host side: the player starts the action on an item of the record; false without a local
// player or when the scripts lack the function.
bool RaisePlayerItemAction(ItemAction action, TweakDBID item, int32_t quantity = 1);

}  // namespace Engine
