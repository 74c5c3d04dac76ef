/*
 * Answers the scripts' questions about item objects and weapons, and lets the host put a weapon in
 * the local player's hand. Items become one of two native classes, weapon or worn, chosen by the
 * type of their record. The player's right hand is a handle on the player object, while other
 * slots and other puppets are looked up among the attachments. Script calls pass through handlers
 * that check an object's class before casting it. Registration fills the class pointers that
 * creation and those checks use, so it has to run first.
 */
#include "platform/engine/held_weapons.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_records.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_function.h"

namespace Engine {
namespace {

enum HeldKind { kWeapon, kWorn, kHeldKinds };
// Indexed by HeldKind and filled by RegisterHeldWeaponTypes; kHeldKinds is no kind itself but the
// array's size.
Class* heldClasses[kHeldKinds] = {};
Class* weaponRecordClass = nullptr;

class HeldItem : public GameObject {
public:
    ItemID item{};
    int32_t magazine = 0;  // the rounds in a weapon's magazine now
};

// One C++ class for each kind, so that the object's C++ type alone tells which registered class it
// reports.
template <HeldKind kind>
class HeldItemOf final : public HeldItem {
public:
    Class* GetNativeType() override { return heldClasses[kind]; }
};

void GetItemInSlot(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    TweakDBID slot{};
    frame->ReadArgument(&object);
    frame->ReadArgument(&slot);
    // The arguments are consumed before the check for a result, so the frame moves past them even
    // when the caller wants no answer.
    frame->SkipEndOfArguments();
    if (!result) return;
    auto* answer = static_cast<Handle<IScriptable>*>(result);
    // The cast to Entity is made only after the class check; a null object or one that is no
    // entity gives an empty answer below.
    auto* entity = object && object->GetType()->IsA(TypeSystem::Get().GetClass("entEntity")) ? static_cast<Entity*>(object.Get()) : nullptr;
    // The player's right hand is kept in rightHand and not among the attachments, so this one pair
    // of entity and slot takes its own path.
    bool rightHand = entity && entity == LocalPlayer().Get() && slot == TweakDBIdOf("AttachmentSlots.WeaponRight");
    if (rightHand) *answer = RightHandWeapon();
    else *answer = entity ? AttachedItemObject(*entity, slot) : Handle<IScriptable>();
}

bool IsHeldItem(IScriptable* object) {
    for (Class* type : heldClasses) {
        if (object->GetType()->IsA(type)) return true;
    }
    return false;
}

void GetItemID(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The function is registered on the general item object class, whose instances need not be a
    // HeldItem. Reading the item without this check could read past such an object.
    if (result) *static_cast<ItemID*>(result) = IsHeldItem(context) ? static_cast<HeldItem*>(context)->item : ItemID{};
}

TweakDBID GetTDBID(ItemID item) { return item.tdbid; }

// The weapon in the puppet's right hand: the local player's as the host put it there, another
// puppet's in its right-hand slot; null for empty hands or any other item.
void GetActiveWeapon(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (!result) return;
    auto* puppet = static_cast<Entity*>(context);
    Handle<IScriptable> held = puppet == LocalPlayer().Get() ? RightHandWeapon()
                                                              : AttachedItemObject(*puppet, TweakDBIdOf("AttachmentSlots.WeaponRight"));
    // The hand can hold a worn item's object too, because NewItemObject chooses the class by
    // record; that counts as no weapon here.
    bool weapon = held && held->GetType()->IsA(heldClasses[kWeapon]);
    *static_cast<Handle<IScriptable>*>(result) = weapon ? held : Handle<IScriptable>();
}

// The weapon object the scripts passed; null for null or another object.
HeldItem* WeaponOf(const Handle<IScriptable>& weapon) {
    return weapon && weapon->GetType()->IsA(heldClasses[kWeapon]) ? static_cast<HeldItem*>(weapon.Get()) : nullptr;
}

int32_t GetMagazineAmmoCount(Handle<IScriptable> weapon) {
    HeldItem* held = WeaponOf(weapon);
    return held ? held->magazine : 0;
}

int32_t GetMagazineCapacity(Handle<IScriptable> weapon) {
    HeldItem* held = WeaponOf(weapon);
    // The capacity is looked up from the record on each call; only the current rounds are stored
    // in the object.
    return held ? MagazineCapacityOf(held->item.tdbid) : 0;
}

ItemID GetAmmoType(Handle<IScriptable> weapon) {
    HeldItem* held = WeaponOf(weapon);
    TweakDBID ammo = held ? AmmoOf(held->item.tdbid) : TweakDBID{};
    // A record value of 0 means no ammunition, for a null weapon as for a weapon without any.
    return ammo.value ? ItemID{ammo, 0, 0, 0, 0} : ItemID{};
}

// The item types that strike, the sword and the generic melee type among them; every other
// weapon type ("Wea_…") and the launcher shoot.
constexpr std::array<std::string_view, 16> kMeleeItemTypes = {
    "Wea_Fists",  "Wea_Knife",   "Wea_ShortBlade",  "Wea_LongBlade",     "Wea_Katana",        "Wea_Sword", "Wea_Machete",
    "Wea_Chainsword", "Wea_Hammer", "Wea_OneHandedClub", "Wea_TwoHandedClub", "Wea_Axe", "Wea_Melee", "Cyb_MantisBlades",
    "Cyb_StrongArms", "Cyb_NanoWires"};

// The whole type name must match an entry, so a longer name that merely begins with "Wea_Axe" is
// not melee.
bool IsMelee(ItemID item) {
    std::string type = NamePool::Text(ItemTypeOf(item.tdbid));
    return std::find(kMeleeItemTypes.begin(), kMeleeItemTypes.end(), type) != kMeleeItemTypes.end();
}

bool IsRanged(ItemID item) {
    std::string type = NamePool::Text(ItemTypeOf(item.tdbid));
    // Melee is ruled out first because most melee types share the "Wea_" prefix: "Wea_Knife" would
    // otherwise pass as ranged. "Cyb_NanoWires" fails both parts.
    return !IsMelee(item) && (type.starts_with("Wea_") || type == "Cyb_Launcher");
}

}  // namespace

void HoldInRightHand(TweakDBID record) {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player) return;
    if (record.value == 0) {
        player->rightHand = {};
        return;
    }
    // Each call makes a new object with a full magazine, even for the record already held. The
    // former object lives on only while another handle keeps it.
    player->rightHand = NewItemObject(ItemID{record, 0, 0, 0, 0});
}

Handle<IScriptable> NewItemObject(ItemID item) {
    Class* recordType = TweakDB::Get().RecordType(item.tdbid);
    // An unknown record, or a weapon record class that was not found at registration, makes a worn
    // item's object, whose magazine stays 0.
    bool weapon = recordType && weaponRecordClass && recordType->IsA(weaponRecordClass);
    // Both branches are converted to the shared base handle, since the two handle types are
    // unrelated and the conditional needs one type.
    Handle<HeldItem> object = weapon ? Handle<HeldItem>(MakeHandle<HeldItemOf<kWeapon>>()) : Handle<HeldItem>(MakeHandle<HeldItemOf<kWorn>>());
    object->item = item;
    if (weapon) object->magazine = MagazineCapacityOf(item.tdbid);  // a weapon comes loaded
    return Handle<IScriptable>(object);
}

Handle<IScriptable> RightHandWeapon() {
    Handle<PlayerPuppet> player = LocalPlayer();
    return player ? player->rightHand : Handle<IScriptable>();
}

void SetHeldMagazine(int32_t rounds) {
    // The temporary handle is gone after this statement; the player's own rightHand keeps the
    // object alive for the next line.
    HeldItem* held = WeaponOf(RightHandWeapon());
    // With a capacity of 12, 20 rounds become 12 and -3 become 0.
    if (held) held->magazine = std::clamp(rounds, 0, MagazineCapacityOf(held->item.tdbid));
}

void RegisterHeldWeaponTypes(TypeSystem& types) {
    Class* itemObject = types.GetClass("ItemObject");
    // Both classes take the item object class as parent, so they inherit its GetItemID, and that
    // class must be registered before this runs.
    heldClasses[kWeapon] = RegisterNativeClass<HeldItemOf<kWeapon>>(types, "gameweaponObject", itemObject);
    heldClasses[kWorn] = RegisterNativeClass<HeldItemOf<kWorn>>(types, "gameWornItemObject", itemObject);
    weaponRecordClass = types.GetClass("gamedataWeaponItem_Record");
    types.SetScriptToNative("WeaponObject", "gameweaponObject");
    types.SetNativeToScript("gameweaponObject", "WeaponObject");
    AddNativeFunction(FunctionKind::Member, itemObject, "GetItemID", &GetItemID, {}, "gameItemID");
    AddNativeFunction(FunctionKind::Static, StructStatics(CName("gameItemID")), "GetTDBID", &ValueHandler<&GetTDBID>,
                      {"gameItemID"}, "TweakDBID");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameTransactionSystem"), "GetItemInSlot", &GetItemInSlot,
                      {"handle:gameObject", "TweakDBID"}, "handle:ItemObject");
    AddNativeFunction(FunctionKind::Member, types.GetClass("ScriptedPuppet"), "GetActiveWeapon", &GetActiveWeapon, {},
                      "handle:gameweaponObject");
    // These are static functions: the scripts pass the weapon or item as an argument, so a null
    // weapon reaches WeaponOf and yields 0 or an empty id.
    Class* weapon = heldClasses[kWeapon];
    AddNativeFunction(FunctionKind::Static, weapon, "GetMagazineAmmoCount", &ValueHandler<&GetMagazineAmmoCount>,
                      {"handle:gameweaponObject"}, "Int32");
    AddNativeFunction(FunctionKind::Static, weapon, "GetMagazineCapacity", &ValueHandler<&GetMagazineCapacity>,
                      {"handle:gameweaponObject"}, "Int32");
    AddNativeFunction(FunctionKind::Static, weapon, "GetAmmoType", &ValueHandler<&GetAmmoType>, {"handle:gameweaponObject"},
                      "gameItemID");
    AddNativeFunction(FunctionKind::Static, weapon, "IsRanged", &ValueHandler<&IsRanged>, {"gameItemID"}, "Bool");
    AddNativeFunction(FunctionKind::Static, weapon, "IsMelee", &ValueHandler<&IsMelee>, {"gameItemID"}, "Bool");
}

}  // namespace Engine
