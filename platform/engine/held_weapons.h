#pragma once
// What the local player holds, as the scripts ask about it: the transaction system's
// "GetItemInSlot" (object, slot record) answers the item object in that slot: the player's
// right-hand weapon slot ("AttachmentSlots.WeaponRight") holds a weapon ("WeaponObject",
// "gameweaponObject" to the engine) that the host puts in the hand; any other slot what
// attachment_slots.h put there once its visual is attached. An item
// object gives its item through "GetItemID" (an empty id for an item lying in the world,
// item_drops.h), "ItemID.GetTDBID" an item's record. A puppet's "GetActiveWeapon" is the weapon
// in its right hand (the player's as the host put it there), null for empty hands. A weapon's
// magazine ("WeaponObject.GetMagazineAmmoCount", "GetMagazineCapacity") holds up to its record's
// capacity (item_records.h), full when the weapon object is made, and 0 of 0 for a melee weapon
// or a null weapon; "GetAmmoType" is the item of its record's ammunition, an empty id for none.
// "WeaponObject.IsMelee" is true for the item types that strike (fists, blades, swords, clubs,
// hammers, axes, "Wea_Melee", "Cyb_MantisBlades", "Cyb_StrongArms", "Cyb_NanoWires"), "IsRanged"
// for every other "Wea_…" type and "Cyb_Launcher"; any other item is neither. Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// Host side: the local player holds a weapon of the record in the right hand from now on; the
// empty record (0) empties the hand. No effect without a local player; a new player's hand is empty.
void HoldInRightHand(TweakDBID record);
// The weapon in the local player's right hand; null for an empty hand or no player.
Handle<IScriptable> RightHandWeapon();
// Host side: the rounds in the held weapon's magazine now, kept within 0 and its capacity; no
// effect without a weapon in the hand.
void SetHeldMagazine(int32_t rounds);
// An item object for the item: a weapon object for a weapon record, else a worn item's object.
Handle<IScriptable> NewItemObject(ItemID item);

// Engine side: after RegisterItemDropTypes, which registers the item object and the transaction system.
void RegisterHeldWeaponTypes(TypeSystem& types);

}  // namespace Engine
