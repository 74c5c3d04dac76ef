#pragma once
// The game's loot in the world: item drops ("gameItemDropObject", what a killed NPC drops) and
// loot containers ("gameLootContainerBase"), objects of the world that hold items, and what the
// transaction system (player_items.h) does with them: "GetItemList" (object, out items) and
// "RemoveItem" (object, item, amount), which also list and take what a character carries
// (attachment_slots.h), with its records' tags (item_records.h). An item ("gameItemData") has its
// id, quantity and tags ("HasTag").
// An item lying in the world ("ItemObject") may be connected with the drop that holds it
// ("GetConnectedItemDrop"). A drop that its last item leaves is despawned, as after looting. Spawning a drop raises its
// "OnItemEntitySpawned" (its entity id), adding an item to one its "OnInventoryChangedEvent";
// both by name, so that the scripts' wrappers run. A container hears that it was filled
// ("InventoryFilledEvent") right after it attached, and a container or a character each item
// added ("ItemAddedEvent" with its "itemID"); the event classes are the scripts'. Game thread.
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

struct LootItem {
    ItemID id{};
    int32_t quantity = 1;
    std::vector<std::string> tags;
};

// A drop or a container, placed in the world; `quest` marks a quest object.
Handle<Entity> SpawnItemDrop(EntityID id, Vector4 position, const std::vector<LootItem>& items, bool quest = false);
Handle<Entity> SpawnLootContainer(EntityID id, Vector4 position, const std::vector<LootItem>& items, bool quest = false);
// An item in the world, connected with the drop (none for an item on its own).
Handle<Entity> SpawnItemObject(EntityID id, Vector4 position, const Handle<Entity>& drop);
void AddLootItem(const Handle<Entity>& holder, const LootItem& item);
// Raises an "ItemAddedEvent" of the item on the receiver (nothing without the scripts' class).
void RaiseItemAdded(IScriptable* receiver, ItemID item);
// The items a drop or container holds now (none for anything else).
std::vector<LootItem> LootItems(const Handle<Entity>& holder);

// After RegisterPlayerItemTypes, which registers the transaction system.
void RegisterItemDropTypes(TypeSystem& types);

}  // namespace Engine
