#pragma once
// The local player's equipment as the game's equipment system keeps it: each area's slots (three
// for weapons, one for every other area, item_records.h's kEquipmentAreas) and the item each
// holds. The scripts ask "EquipmentSystemPlayerData" ("EquipmentSystemPlayerData.Of" (owner):
// the local player's, null for anyone else) for an area's equipped item ("GetItemInEquipSlot"
// (area, index): an empty id for none) and whether an item is equipped ("IsEquipped" (item));
// the equipment system's own methods of those names go through it. An equipped item stays in the
// inventory; one that leaves the inventory entirely leaves its slots too. A player who enters the
// world anew wears nothing. Game thread.
#include <cstdint>
#include <string_view>

#include "platform/engine/value_types.h"

namespace Engine {

class Entity;
class TypeSystem;

// Host side: the local player wears the record in the area's slot from now on (0 empties it),
// given one first when he carries none. False without a local player, or for an area or index
// the equipment does not have.
bool EquipPlayerItem(std::string_view area, int32_t index, TweakDBID item);

// Engine side: the character no longer carries any of the record.
void UnequipGoneItem(const Entity& character, TweakDBID item);

// After RegisterItemRecordFunctions, which registers the equipment areas.
void RegisterPlayerEquipmentTypes(TypeSystem& types);

}  // namespace Engine
