/*
 * Implements the world objects that hold loot and the transaction functions that list and remove
 * items. Drops and containers share one layout, LootHolder, under two native classes; a holder's
 * items sit in its own vector, while a character's are gathered from the carried items and the
 * player's money. GetItemList and RemoveItem therefore first sort the object into holder or
 * character and then take separate paths. The host-side functions change the world or the item
 * list first and raise script events afterwards. RegisterItemDropTypes fills the class pointers
 * that the type tests need, so it has to run before them.
 */
#include "platform/engine/item_drops.h"

#include <algorithm>

#include "platform/engine/array_type.h"
#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_records.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/player_items.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

// The last value is the number of kinds and sizes the class table, so a new kind goes before it.
enum HolderKind { kDrop, kContainer, kHolderKinds };
Class* holderClasses[kHolderKinds] = {};
Class* itemDataClass = nullptr;
Class* itemObjectClass = nullptr;

// The common layout lets AsHolder and the functions below treat both kinds alike; only the native
// class differs.
class LootHolder : public GameObject {
public:
    std::vector<LootItem> items;
    bool quest = false;
};

// One C++ class per kind, so that each instance can name its own entry of the class table.
template <HolderKind kind>
class Holder final : public LootHolder {
public:
    Class* GetNativeType() override { return holderClasses[kind]; }
};

class ItemData final : public IScriptable {
public:
    Class* GetNativeType() override { return itemDataClass; }
    // A copy of the stack: a script that keeps the object sees the quantity from when the list was
    // made, not later changes.
    LootItem item;
};

// An item lying in the world; one that a drop holds is connected with it.
class ItemObject final : public GameObject {
public:
    Class* GetNativeType() override { return itemObjectClass; }
    // Weak, so that the item does not keep its drop alive; once the drop is gone,
    // GetConnectedItemDrop answers a null handle.
    WeakHandle<Entity> drop;
};

// The native type proves that the object is a LootHolder before it is cast. Null and every other
// object give null, which callers use as the test for a holder.
LootHolder* AsHolder(IScriptable* object) {
    if (!object) return nullptr;
    for (Class* type : holderClasses) {
        if (object->GetType()->IsA(type)) return static_cast<LootHolder*>(object);
    }
    return nullptr;
}

// Id, position and items are set before the holder enters the world, so that whatever reacts to
// its arrival finds it complete.
template <class T>
Handle<Entity> Spawn(EntityID id, Vector4 position, const std::vector<LootItem>& items, bool quest) {
    Handle<T> holder = MakeHandle<T>();
    holder->entityId = id;
    holder->SetWorldPosition(position);
    holder->items = items;
    holder->quest = quest;
    Handle<Entity> placed(holder);
    AddWorldEntity(placed);
    return placed;
}

void IsQuest(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The cast needs no test, because IsQuest is added to the two holder classes alone.
    if (result) *static_cast<bool*>(result) = static_cast<LootHolder*>(context)->quest;
}

void GetConnectedItemDrop(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(static_cast<ItemObject*>(context)->drop.Lock());
}

void GetID(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<ItemID*>(result) = static_cast<ItemData*>(context)->item.id;
}

void GetQuantity(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = static_cast<ItemData*>(context)->item.quantity;
}

void HasTag(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName tag;
    frame->ReadArgument(&tag);
    frame->SkipEndOfArguments();
    const auto& tags = static_cast<ItemData*>(context)->item.tags;
    // Items keep their tags as text, so the asked name is turned into its text before comparing.
    if (result) *static_cast<bool*>(result) = std::find(tags.begin(), tags.end(), NamePool::Text(tag)) != tags.end();
}

Entity* AsCharacter(IScriptable* object) {
    // Looked up once, at the first call, which therefore has to come after the class is
    // registered.
    static Class* const puppet = TypeSystem::Get().GetClass("gamePuppet");
    return object && object->GetType()->IsA(puppet) ? static_cast<Entity*>(object) : nullptr;
}

bool IsLocalPlayer(const Entity& character) { return &character == LocalPlayer().Get(); }

// What a character carries, with its records' tags; the local player's money is one stack more.
std::vector<LootItem> CarriedLoot(const Entity& character) {
    std::vector<LootItem> items;
    for (const auto& [record, amount] : CarriedItems(character)) {
        LootItem item{.id = {.tdbid = record}, .quantity = amount, .tags = {}};
        // A record that was never described has no tag list; its stack is still listed, without
        // tags.
        for (CName tag : DescribedNameListFlat(TweakDBIdOf(record, ".tags")).value_or(std::vector<CName>{})) {
            item.tags.emplace_back(NamePool::Text(tag));
        }
        items.push_back(std::move(item));
    }
    // With 500 of money the list gains one stack of 500; with none it gains no stack.
    if (IsLocalPlayer(character) && PlayerMoney() > 0) items.push_back(LootItem{.id = MoneyItem(), .quantity = PlayerMoney(), .tags = {}});
    return items;
}

// Up to `amount` of what the character carries; an item that leaves the inventory leaves the
// equipment too, as the game's does.
bool TakeFromCharacter(Entity& character, TweakDBID record, int32_t amount) {
    // Money is no carried item, so it has to be caught before the inventory is asked.
    if (IsLocalPlayer(character) && record == MoneyItem().tdbid) return TakePlayerMoney(amount) > 0;
    if (!TakeCarriedItem(character, record, amount)) return false;
    // Read again after the take, so that it shows what remains: equipment is touched only once no
    // stack of the record is left.
    std::vector<std::pair<TweakDBID, int32_t>> carried = CarriedItems(character);
    bool left = std::any_of(carried.begin(), carried.end(), [&](const auto& stack) { return stack.first == record; });
    if (!left) UnequipGoneItem(character, record);
    return true;
}

void GetItemList(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    frame->ReadArgument(&object);
    // This points at the caller's own array, so the inserts below reach the script directly.
    void* list = frame->ReadOutArgument();
    frame->SkipEndOfArguments();
    LootHolder* holder = AsHolder(object.Get());
    Entity* character = AsCharacter(object.Get());
    auto* arrayType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:gameItemData"));
    // Emptied before the object is judged, so that a call on something without items leaves no old
    // elements behind.
    arrayType->Resize(list, 0);
    if (result) *static_cast<bool*>(result) = holder || character;
    if (!holder && !character) return;
    // The two branches combine into a vector by value, which the loop keeps alive; it walks a
    // copy, not the holder's own list.
    for (const LootItem& item : holder ? holder->items : CarriedLoot(*character)) {
        Handle<ItemData> data = MakeHandle<ItemData>();
        data->item = item;
        Handle<IScriptable> element(data);
        // Inserting at the current length appends, which keeps the items in their order.
        arrayType->Insert(list, ArrayType::Length(list), &element);
    }
}

// Takes up to `amount` of the item; a drop left empty is despawned, as after looting.
void RemoveItem(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    ItemID id{};
    int32_t amount = 0;
    frame->ReadArgument(&object);
    frame->ReadArgument(&id);
    frame->ReadArgument(&amount);
    frame->SkipEndOfArguments();
    LootHolder* holder = AsHolder(object.Get());
    // For a character only the record of the id counts; the holder path below compares the whole
    // id.
    if (Entity* character = holder ? nullptr : AsCharacter(object.Get())) {
        bool taken = TakeFromCharacter(*character, id.tdbid, amount);
        if (result) *static_cast<bool*>(result) = taken;
        return;
    }
    // The empty iterator serves when there is no holder; it is never compared, since the holder is
    // tested first below.
    auto found = holder ? std::find_if(holder->items.begin(), holder->items.end(), [&](const LootItem& item) { return item.id == id; })
                        : std::vector<LootItem>::iterator{};
    // An amount of zero or less removes nothing and answers false.
    bool removed = holder && amount > 0 && found != holder->items.end();
    if (result) *static_cast<bool*>(result) = removed;
    if (!removed) return;
    // Capped at the stack: asking for 10 of 3 takes 3 and still answers true, and the empty entry
    // is erased; asking for 2 of 3 leaves 1.
    found->quantity -= std::min(amount, found->quantity);
    if (found->quantity == 0) holder->items.erase(found);
    // Only a drop vanishes when empty; a container stays in the world. The test has to follow the
    // erase, and the object's handle above keeps the holder alive through the removal.
    bool emptyDrop = holder->items.empty() && holder->GetType()->IsA(holderClasses[kDrop]);
    if (emptyDrop) RemoveWorldEntity(holder->entityId);
}

void AddHolderFunctions(Class* owner) { AddNativeFunction(FunctionKind::Member, owner, "IsQuest", &IsQuest, {}, "Bool"); }

void AddTransactionFunctions(Class* system) {
    // Built step by step because the item list has to be marked as an out parameter, which
    // GetItemList reads with ReadOutArgument.
    Function* list = TypeSystem::Get().CreateFunction(FunctionKind::Member, system, "GetItemList", "GetItemList", &GetItemList, kFunctionNative);
    list->AddParam("handle:gameObject", "obj");
    list->AddParam("array:handle:gameItemData", "items", true);
    list->SetReturnType("Bool");
    system->AddFunction(list);
    AddNativeFunction(FunctionKind::Member, system, "RemoveItem", &RemoveItem, {"handle:gameObject", "gameItemID", "Int32"}, "Bool");
}

}  // namespace

Handle<Entity> SpawnItemDrop(EntityID id, Vector4 position, const std::vector<LootItem>& items, bool quest) {
    Handle<Entity> drop = Spawn<Holder<kDrop>>(id, position, items, quest);
    ScriptArgument argument = Arg(id);
    // Raised once the drop is in the world with its items, so that the scripts can already list
    // them.
    RaiseMethodByName(drop.Get(), "OnItemEntitySpawned", {&argument, 1});
    return drop;
}

Handle<Entity> SpawnLootContainer(EntityID id, Vector4 position, const std::vector<LootItem>& items, bool quest) {
    Handle<Entity> container = Spawn<Holder<kContainer>>(id, position, items, quest);
    // The event class belongs to the scripts; without it the container is still placed, only
    // silently.
    if (Class* filled = TypeSystem::Get().GetClass("InventoryFilledEvent")) RaiseEvent(container.Get(), Handle<IScriptable>(filled->CreateInstance()));
    return container;
}

void RaiseItemAdded(IScriptable* receiver, ItemID item) {
    Class* type = TypeSystem::Get().GetClass("ItemAddedEvent");
    const Property* field = type ? type->FindProperty("itemID") : nullptr;
    if (!receiver || !field) return;
    Handle<IScriptable> event(type->CreateInstance());
    // The event's layout is known only at run time, so the field is reached by its byte offset
    // from the object's start. Assign copies an ItemID, so the scripts' "itemID" has to be of that
    // type.
    field->type->Assign(reinterpret_cast<char*>(event.Get()) + field->offset, &item);
    RaiseEvent(receiver, event);
}

Handle<Entity> SpawnItemObject(EntityID id, Vector4 position, const Handle<Entity>& drop) {
    Handle<ItemObject> item = MakeHandle<ItemObject>();
    item->entityId = id;
    item->SetWorldPosition(position);
    // Null, or an entity that is no holder, leaves the item unconnected.
    if (AsHolder(drop.Get())) item->drop = drop;
    Handle<Entity> placed(item);
    AddWorldEntity(placed);
    return placed;
}

void AddLootItem(const Handle<Entity>& holder, const LootItem& item) {
    LootHolder* target = AsHolder(holder.Get());
    Class* eventClass = TypeSystem::Get().GetClass("InventoryChangedEvent");
    if (!target) return;
    // Added as a new entry even if the id is already there; RemoveItem then takes from the first
    // match. It comes before both events, so that their listeners find the item in the list.
    target->items.push_back(item);
    RaiseItemAdded(target, item.id);
    if (!eventClass) return;
    Handle<IScriptable> event(eventClass->CreateInstance());
    // Names the handle type of the scripts' event class itself, since the variable is only a
    // handle to the base class.
    ScriptArgument argument{TypeSystem::Get().ResolveTypeName("handle:InventoryChangedEvent"), &event};
    RaiseMethodByName(target, "OnInventoryChangedEvent", {&argument, 1});
}

std::vector<LootItem> LootItems(const Handle<Entity>& holder) {
    LootHolder* target = AsHolder(holder.Get());
    return target ? target->items : std::vector<LootItem>{};
}

// The order matters where a signature names a class: the drop class comes before
// GetConnectedItemDrop, and the item data before GetItemList.
void RegisterItemDropTypes(TypeSystem& types) {
    Class* gameObject = types.GetClass("gameObject");
    holderClasses[kDrop] = RegisterNativeClass<Holder<kDrop>>(types, "gameItemDropObject", gameObject);
    holderClasses[kContainer] = RegisterNativeClass<Holder<kContainer>>(types, "gameLootContainerBase", gameObject);
    for (Class* owner : holderClasses) AddHolderFunctions(owner);
    itemObjectClass = RegisterNativeClass<ItemObject>(types, "ItemObject", gameObject);
    AddNativeFunction(FunctionKind::Member, itemObjectClass, "GetConnectedItemDrop", &GetConnectedItemDrop, {}, "handle:gameItemDropObject");
    itemDataClass = RegisterNativeClass<ItemData>(types, "gameItemData", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, itemDataClass, "GetID", &GetID, {}, "gameItemID");
    AddNativeFunction(FunctionKind::Member, itemDataClass, "GetQuantity", &GetQuantity, {}, "Int32");
    AddNativeFunction(FunctionKind::Member, itemDataClass, "HasTag", &HasTag, {"CName"}, "Bool");
    AddTransactionFunctions(types.GetClass("gameTransactionSystem"));
}

}  // namespace Engine
