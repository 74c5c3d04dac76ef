#pragma once
// The local player's equipment as the game's equipment system keeps it: each area's slots (three
// for weapons, one for every other area, item_records.h's kEquipmentAreas) and the item each
// holds. The scripts ask "EquipmentSystemPlayerData" ("EquipmentSystemPlayerData.Of" (owner):
// the local player's, null for anyone else) for an area's equipped item ("GetItemInEquipSlot"
// (area, index): an empty id for none) and whether an item is equipped ("IsEquipped" (item));
// the equipment system's own methods of those names go through it. An equipped item stays in the
// inventory; one that leaves the inventory entirely leaves its slots too. A player who enters the
// world anew wears nothing. A scriptable system's "QueueRequest" with an "EquipRequest" (owner,
// item, slot index, add to inventory) or an "UnequipRequest" (owner, area, slot index) whose
// owner is the local player raises the player data's script method "OnEquipRequest" or
// "OnUnequipRequest" by name, whose game bodies call "EquipItem" (the item's own area; a slot
// index the area lacks takes its first empty slot) and "UnequipItem". "UpdateArmSlot" (owner,
// weapon, unequip) puts the weapon's holstered arms into "AttachmentSlots.RightArm" (given when
// absent), or takes them out. Game thread.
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

// Host side: the game's arm-slot update does nothing from now on (true), as when it fails; a new
// process starts with it working.
void SetArmSlotUpdateIgnored(bool ignored);

// Engine side: takes an equip or unequip request queued to a scriptable system (true), raising
// the player data's method when the owner is the local player; false for any other request.
bool TakeEquipmentRequest(IScriptable* request);

// Engine side: the character no longer carries any of the record.
void UnequipGoneItem(const Entity& character, TweakDBID item);

// After RegisterItemRecordFunctions, which registers the equipment areas.
void RegisterPlayerEquipmentTypes(TypeSystem& types);

}  // namespace Engine
