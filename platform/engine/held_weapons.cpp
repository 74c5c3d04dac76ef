#include "platform/engine/held_weapons.h"

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_function.h"

namespace Engine {
namespace {

enum HeldKind { kWeapon, kWorn, kHeldKinds };
Class* heldClasses[kHeldKinds] = {};
Class* weaponRecordClass = nullptr;

class HeldItem : public GameObject {
public:
    ItemID item{};
};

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
    frame->SkipEndOfArguments();
    if (!result) return;
    auto* answer = static_cast<Handle<IScriptable>*>(result);
    auto* entity = object && object->GetType()->IsA(TypeSystem::Get().GetClass("entEntity")) ? static_cast<Entity*>(object.Get()) : nullptr;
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
    bool weapon = held && held->GetType()->IsA(heldClasses[kWeapon]);
    *static_cast<Handle<IScriptable>*>(result) = weapon ? held : Handle<IScriptable>();
}

}  // namespace

void HoldInRightHand(TweakDBID record) {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player) return;
    if (record.value == 0) {
        player->rightHand = {};
        return;
    }
    player->rightHand = NewItemObject(ItemID{record, 0, 0, 0, 0});
}

Handle<IScriptable> NewItemObject(ItemID item) {
    Class* recordType = TweakDB::Get().RecordType(item.tdbid);
    bool weapon = recordType && weaponRecordClass && recordType->IsA(weaponRecordClass);
    Handle<HeldItem> object = weapon ? Handle<HeldItem>(MakeHandle<HeldItemOf<kWeapon>>()) : Handle<HeldItem>(MakeHandle<HeldItemOf<kWorn>>());
    object->item = item;
    return Handle<IScriptable>(object);
}

Handle<IScriptable> RightHandWeapon() {
    Handle<PlayerPuppet> player = LocalPlayer();
    return player ? player->rightHand : Handle<IScriptable>();
}

void RegisterHeldWeaponTypes(TypeSystem& types) {
    Class* itemObject = types.GetClass("ItemObject");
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
}

}  // namespace Engine
