#pragma once
// What characters carry and wear, as the transaction system's scripts ask: "GiveItem" (object,
// item, amount) puts items into a character's inventory (money into the local player's money,
// player_items.h); "AddItemToSlot" (object, slot record,
// item) moves a carried item into one of its attachment slots ("AttachmentSlots.Head" and the
// like), "RemoveItemFromSlot" (object, slot) takes it back out; "IsSlotEmpty" (object, slot).
// An NPC's slots take items only once "InitializeSlot" (object, slot) made them ready, as the
// game's wearable slots of a spawned NPC; the local player's are ready from the start. An item's
// visual is attached some frames after it entered its slot (SetSlotVisualDelay): only then does
// "GetItemInSlot" (held_weapons.h) answer its item object. A character given an item hears of it
// ("ItemAddedEvent", item_drops.h), and the HUD shows the local player's (hud_notices.h). Game
// thread.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

struct SlottedItem {
    TweakDBID slot;
    TweakDBID item;
};

// Host side: frames from an item entering its slot to its visual being attached; a negative
// count never attaches it. 0 (the default) attaches it at once.
void SetSlotVisualDelay(int32_t frames);
// Host side: the character wears an item of the record in the slot from now on, as if given and
// put there (record 0 empties the slot).
void WearInSlot(const Handle<Entity>& character, TweakDBID slot, TweakDBID item);
// What a character carries outside its slots, by record, and taking some of it away (false when
// it carries none of the record); the transaction system lists and removes them as its loot.
// Adding some is the host's giving, without the event a script's "GiveItem" raises.
void AddCarriedItem(Entity& character, TweakDBID item, int32_t amount);
std::vector<std::pair<TweakDBID, int32_t>> CarriedItems(const Entity& character);
bool TakeCarriedItem(Entity& character, TweakDBID item, int32_t amount);
// The filled slots of an entity, by slot record.
std::vector<SlottedItem> SlottedItems(const Entity& entity);
// The item object in the slot once its visual is attached; null otherwise.
Handle<IScriptable> AttachedItemObject(const Entity& entity, TweakDBID slot);

// Engine side: moves one carried item of the record into the character's empty, ready slot, as
// "AddItemToSlot" does; false when it cannot.
bool PutCarriedInSlot(Entity& character, TweakDBID slot, TweakDBID item);

// Engine side: after RegisterHeldWeaponTypes.
void RegisterAttachmentSlotTypes(TypeSystem& types);

}  // namespace Engine
