#pragma once
// The local player's items as the scripts ask about them: the transaction system
// ("TransactionSystem" from "GameInstance.GetTransactionSystem") answers how many of an item an
// object carries ("GetItemQuantity", and "HasItem" whether any: a character's carried items, attachment_slots.h, and the
// local player's money), the market system's "Money" is the game's money item ("Items.money"),
// and "RPGManager.IsItemWeapon" tells a weapon by its record's type ("gamedataWeaponItem_Record"
// among the item records, "gamedataItem_Record"). The local player's money is one stack of the
// money item in his list ("GetItemList") that "GiveItem" adds to (attachment_slots.h) and
// "RemoveItem" takes from (item_drops.h); each change of it shows the HUD's money notice
// (hud_notices.h). Game thread.
#include <cstdint>

#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: the local player's money; 0 until set and in each new game instance.
void SetPlayerMoney(int32_t amount);
// Host side: the most money one removal takes, as the game's may take less than asked; 0 (the
// default in each new game instance) takes what is asked.
void SetMoneyTakenPerRemoval(int32_t most);

// Engine side: the money item, the local player's money, giving him some and taking up to
// `amount` of it (the amount taken).
ItemID MoneyItem();
int32_t PlayerMoney();
void GivePlayerMoney(int32_t amount);
int32_t TakePlayerMoney(int32_t amount);

void RegisterPlayerItemTypes(TypeSystem& types);
void CreateTransactionSystem(GameInstance& instance);

}  // namespace Engine
