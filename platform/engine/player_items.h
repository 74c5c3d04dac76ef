#pragma once
// The local player's items as the scripts ask about them: the transaction system
// ("TransactionSystem" from "GameInstance.GetTransactionSystem") answers how many of an item an
// object carries ("GetItemQuantity"), the market system's "Money" is the game's money item
// ("Items.money"), and "RPGManager.IsItemWeapon" tells a weapon by its record's type
// ("gamedataWeaponItem_Record" among the item records, "gamedataItem_Record"). Here only the
// local player carries items, and of them only money. Game thread.
#include <cstdint>

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: the local player's money; 0 until set and in each new game instance.
void SetPlayerMoney(int32_t amount);

// Engine side.
void RegisterPlayerItemTypes(TypeSystem& types);
void CreateTransactionSystem(GameInstance& instance);

}  // namespace Engine
