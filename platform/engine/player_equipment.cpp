/*
 * Keeps which item record the local player has in each equipment slot and lets scripts and host
 * code read and change it. All of it lives in one process-wide store reached through
 * PlayerEquipment, which starts over when the local player is another one. The script object for
 * the player's data is an empty front: its methods ignore the object they are called on and use
 * that store. A queued request changes no slot itself; it raises a script method, and the slots
 * change when that method calls back into EquipItem or UnequipItem.
 */
#include "platform/engine/player_equipment.h"

#include <array>
#include <cstddef>
#include <map>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/item_records.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/tweak_db.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// The one area with three slots.
constexpr int32_t kWeaponArea = 1;

Class* playerDataClass = nullptr;
Class* equipRequestClass = nullptr;
Class* unequipRequestClass = nullptr;
// Belongs to the process and not to a player, so a change of player leaves it as set.
bool armSlotUpdateIgnored = false;

// Carries no state, so any number of these objects show the same equipment.
class PlayerData final : public IScriptable {
public:
    Class* GetNativeType() override { return playerDataClass; }
};

class EquipRequest final : public IScriptable {
public:
    Class* GetNativeType() override { return equipRequestClass; }
    WeakHandle<IScriptable> owner;
    ItemID itemID{};
    // No area has a slot -1, so EquipItem given this default picks a slot itself.
    int32_t slotIndex = -1;
    bool addToInventory = false;
};

class UnequipRequest final : public IScriptable {
public:
    Class* GetNativeType() override { return unequipRequestClass; }
    WeakHandle<IScriptable> owner;
    // Area 0 is not a valid one, so UnequipItem given this default empties nothing.
    int32_t areaType = 0;
    int32_t slotIndex = 0;
};

struct Equipment {
    // Weak, so that the store doesn't keep a player alive who has left the world.
    WeakHandle<IScriptable> player;
    // Each area has room for three records, though only weapons use more than the first. An area
    // without an entry has nothing equipped, and an id of 0 marks an empty slot.
    std::map<int32_t, std::array<TweakDBID, 3>> areas;
};

Equipment& TheEquipment() {
    static Equipment equipment;
    return equipment;
}

// The local player's; a new player starts with nothing equipped.
Equipment* PlayerEquipment() {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player) return nullptr;
    Equipment& equipment = TheEquipment();
    // A player who is gone locks to null and so differs from the present one, which clears the
    // store at the first use after the change. Code that reached the store by another way would
    // miss this and could see the former player's items.
    if (equipment.player.Lock().Get() != player.Get()) equipment = {WeakHandle<IScriptable>(Handle<IScriptable>(player.Get())), {}};
    return &equipment;
}

int32_t SlotCount(int32_t area) { return area == kWeaponArea ? 3 : 1; }

// Must hold before an index is used on a slot array. For weapons, area 1, index 2 passes and 3
// does not; in any other area only index 0 passes. Area 0 is refused.
bool ValidSlot(int32_t area, int32_t index) {
    return area > 0 && area < static_cast<int32_t>(kEquipmentAreas.size()) && index >= 0 && index < SlotCount(area);
}

TweakDBID InSlot(int32_t area, int32_t index) {
    Equipment* equipment = PlayerEquipment();
    if (!equipment || !ValidSlot(area, index)) return {};
    // Uses find because indexing the map would add an entry for each area merely asked about.
    auto found = equipment->areas.find(area);
    return found == equipment->areas.end() ? TweakDBID{} : found->second[static_cast<size_t>(index)];
}

bool Equipped(TweakDBID item) {
    Equipment* equipment = PlayerEquipment();
    // Empty slots hold 0, so without this check an empty id would count as equipped as soon as any
    // area had an entry.
    if (!equipment || item.value == 0) return false;
    for (const auto& [area, slots] : equipment->areas) {
        for (TweakDBID held : slots) {
            if (held == item) return true;
        }
    }
    return false;
}

// The area's first empty slot, else its first.
int32_t FreeSlot(int32_t area) {
    // With weapons in slots 0 and 1 this gives 2. With all three taken it gives 0, so the next
    // weapon replaces the first.
    for (int32_t index = 0; index < SlotCount(area); ++index) {
        if (InSlot(area, index).value == 0) return index;
    }
    return 0;
}

bool Carried(const Entity& character, TweakDBID item) {
    for (const auto& [record, amount] : CarriedItems(character)) {
        if (record == item && amount > 0) return true;
    }
    return false;
}

// The item goes into its own area's slot (a weapon's index as asked when there is such a slot,
// else the first empty one); one carried, or given when the request adds it to the inventory.
void EquipItem(IScriptable*, StackFrame* frame, void* result, IType*) {
    ItemID item{};
    int32_t index = 0;
    bool add = false;
    frame->ReadArgument(&item);
    frame->ReadArgument(&index);
    frame->ReadArgument(&add);
    frame->SkipEndOfArguments();
    Equipment* equipment = PlayerEquipment();
    int32_t area = ItemEquipArea(item.tdbid);
    bool equipped = false;
    if (equipment && area > 0) {
        // The index is replaced only when the area lacks it. A valid index is kept even if its
        // slot is taken, and the item there is replaced.
        if (!ValidSlot(area, index)) index = FreeSlot(area);
        // PlayerEquipment gave a store, so there is a local player to refer to.
        Entity& player = *LocalPlayer().Get();
        // An item already carried isn't added again, so repeating a request doesn't pile up
        // copies.
        if (add && !Carried(player, item.tdbid)) AddCarriedItem(player, item.tdbid, 1);
        // Checked after the possible gift: an item neither carried nor given leaves the slot as it
        // was, and the result is false.
        equipped = Carried(player, item.tdbid);
        if (equipped) equipment->areas[area][static_cast<size_t>(index)] = item.tdbid;
    }
    if (result) *static_cast<bool*>(result) = equipped;
}

void UnequipItem(IScriptable*, StackFrame* frame, void* result, IType*) {
    int32_t area = 0, index = 0;
    frame->ReadArgument(&area);
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    Equipment* equipment = PlayerEquipment();
    // True only if there was something to take out; emptying an empty slot reports false.
    bool emptied = equipment && ValidSlot(area, index) && InSlot(area, index).value != 0;
    if (emptied) equipment->areas[area][static_cast<size_t>(index)] = {};
    if (result) *static_cast<bool*>(result) = emptied;
}

// The game's arms for the weapon: its holstered arms go into the arm slot (given when the player
// has none), or come out of it when `unequip`.
void UpdateArmSlot(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> owner;
    ItemID weapon{};
    bool unequip = false;
    frame->ReadArgument(&owner);
    frame->ReadArgument(&weapon);
    frame->ReadArgument(&unequip);
    frame->SkipEndOfArguments();
    Handle<PlayerPuppet> player = LocalPlayer();
    // The arguments have all been read by now, so leaving early doesn't upset the script's frame.
    if (!player || owner.Get() != player.Get() || armSlotUpdateIgnored) return;
    const TweakDBID armSlot = TweakDBIdOf("AttachmentSlots.RightArm");
    Handle<Entity> character(player.Get());
    if (unequip) {
        // The weapon plays no part here: the slot is cleared whatever arms it holds.
        WearInSlot(character, armSlot, {});
        return;
    }
    TweakDBID arms = HolsteredItemOf(weapon.tdbid);
    // A weapon whose record names no holstered arms leaves the arm slot as it is.
    if (arms.value == 0) return;
    if (!Carried(*player.Get(), arms)) AddCarriedItem(*player.Get(), arms, 1);
    PutCarriedInSlot(*player.Get(), armSlot, arms);
}

void Of(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> owner;
    frame->ReadArgument(&owner);
    frame->SkipEndOfArguments();
    // The owner is tested first because without a local player a null owner would compare equal to
    // the null player.
    bool player = owner && owner.Get() == LocalPlayer().Get();
    if (result) *static_cast<Handle<IScriptable>*>(result) = player ? Handle<IScriptable>(MakeHandle<PlayerData>()) : Handle<IScriptable>();
}

void GetItemInEquipSlot(IScriptable*, StackFrame* frame, void* result, IType*) {
    int32_t area = 0, index = 0;
    frame->ReadArgument(&area);
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    // Only the record is stored per slot, so the other parts of the id are 0, and an empty or
    // invalid slot gives an id that is 0 throughout.
    if (result) *static_cast<ItemID*>(result) = ItemID{InSlot(area, index), 0, 0, 0, 0};
}

void IsEquipped(IScriptable*, StackFrame* frame, void* result, IType*) {
    ItemID item{};
    frame->ReadArgument(&item);
    frame->SkipEndOfArguments();
    // Compares records only, so another item of the same record counts as equipped too.
    if (result) *static_cast<bool*>(result) = Equipped(item.tdbid);
}

}  // namespace

bool TakeEquipmentRequest(IScriptable* request) {
    // IsA accepts classes derived from the request as well, and it is what makes the casts below
    // valid.
    bool equip = request && request->GetType()->IsA(equipRequestClass);
    bool unequip = request && request->GetType()->IsA(unequipRequestClass);
    if (!equip && !unequip) return false;
    Handle<PlayerPuppet> player = LocalPlayer();
    WeakHandle<IScriptable>& owner = equip ? static_cast<EquipRequest*>(request)->owner : static_cast<UnequipRequest*>(request)->owner;
    // A request for somebody else, or one without a local player, still counts as taken: the
    // caller gets true, and no method is raised.
    if (!player || owner.Lock().Get() != player.Get()) return true;
    Handle<PlayerData> data = MakeHandle<PlayerData>();
    Handle<IScriptable> argument(request);
    ScriptArgument raised = Arg(argument);
    RaiseMethodByName(data.Get(), CName(equip ? "OnEquipRequest" : "OnUnequipRequest"), {&raised, 1});
    return true;
}

void SetArmSlotUpdateIgnored(bool ignored) { armSlotUpdateIgnored = ignored; }

// Stricter than EquipItem about the index, with no fallback to a free slot, but it doesn't compare
// the area with the item's own.
bool EquipPlayerItem(std::string_view area, int32_t index, TweakDBID item) {
    Equipment* equipment = PlayerEquipment();
    int32_t value = EquipmentAreaValue(area);
    if (!equipment || !ValidSlot(value, index)) return false;
    Entity& player = *LocalPlayer().Get();
    bool carried = false;
    for (const auto& [record, amount] : CarriedItems(player)) carried = carried || record == item;
    if (item.value != 0 && !carried) AddCarriedItem(player, item, 1);
    equipment->areas[value][static_cast<size_t>(index)] = item;
    return true;
}

void UnequipGoneItem(const Entity& character, TweakDBID item) {
    // Other characters have no equipment here, so losing an item changes nothing for them.
    Equipment* equipment = &character == LocalPlayer().Get() ? PlayerEquipment() : nullptr;
    if (!equipment) return;
    for (auto& [area, slots] : equipment->areas) {
        for (TweakDBID& held : slots) {
            // The search goes on after a match, since the same record can sit in more than one
            // slot.
            if (held == item) held = {};
        }
    }
}

void RegisterPlayerEquipmentTypes(TypeSystem& types) {
    playerDataClass = RegisterNativeClass<PlayerData>(types, "EquipmentSystemPlayerData", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Static, playerDataClass, "Of", &Of, {"handle:gameObject"}, "handle:EquipmentSystemPlayerData");
    AddNativeFunction(FunctionKind::Member, playerDataClass, "GetItemInEquipSlot", &GetItemInEquipSlot, {"gamedataEquipmentArea", "Int32"},
                      "gameItemID");
    AddNativeFunction(FunctionKind::Member, playerDataClass, "IsEquipped", &IsEquipped, {"gameItemID"}, "Bool");
    AddNativeFunction(FunctionKind::Member, playerDataClass, "EquipItem", &EquipItem, {"gameItemID", "Int32", "Bool"}, "Bool");
    AddNativeFunction(FunctionKind::Member, playerDataClass, "UnequipItem", &UnequipItem, {"gamedataEquipmentArea", "Int32"}, "Bool");
    AddNativeFunction(FunctionKind::Static, playerDataClass, "UpdateArmSlot", &UpdateArmSlot, {"handle:PlayerPuppet", "gameItemID", "Bool"}, "");
    // Both requests derive from the scriptable systems' request class, so it has to be registered
    // before this.
    Class* request = types.GetClass("ScriptableSystemRequest");
    equipRequestClass = RegisterNativeClass<EquipRequest>(types, "EquipRequest", request);
    // Scripts reach the fields through these offsets, so each type name has to agree with the C++
    // member: a weak handle for the owner, 32 bits for the area.
    equipRequestClass->AddProperty("whandle:gameObject", "owner", offsetof(EquipRequest, owner));
    equipRequestClass->AddProperty("gameItemID", "itemID", offsetof(EquipRequest, itemID));
    equipRequestClass->AddProperty("Int32", "slotIndex", offsetof(EquipRequest, slotIndex));
    equipRequestClass->AddProperty("Bool", "addToInventory", offsetof(EquipRequest, addToInventory));
    unequipRequestClass = RegisterNativeClass<UnequipRequest>(types, "UnequipRequest", request);
    unequipRequestClass->AddProperty("whandle:gameObject", "owner", offsetof(UnequipRequest, owner));
    unequipRequestClass->AddProperty("gamedataEquipmentArea", "areaType", offsetof(UnequipRequest, areaType));
    unequipRequestClass->AddProperty("Int32", "slotIndex", offsetof(UnequipRequest, slotIndex));
}

}  // namespace Engine
