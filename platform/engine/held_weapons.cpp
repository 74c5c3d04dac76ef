#include "platform/engine/held_weapons.h"

#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_function.h"

namespace Engine {
namespace {

Class* weaponClass = nullptr;

class WeaponObject final : public GameObject {
public:
    Class* GetNativeType() override { return weaponClass; }
    ItemID item{};
};

void GetItemInSlot(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    TweakDBID slot{};
    frame->ReadArgument(&object);
    frame->ReadArgument(&slot);
    frame->SkipEndOfArguments();
    bool rightHand = object && object.Get() == LocalPlayer().Get() && slot == TweakDBIdOf("AttachmentSlots.WeaponRight");
    if (result) *static_cast<Handle<IScriptable>*>(result) = rightHand ? RightHandWeapon() : Handle<IScriptable>();
}

void GetItemID(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    bool weapon = context->GetType()->IsA(weaponClass);
    if (result) *static_cast<ItemID*>(result) = weapon ? static_cast<WeaponObject*>(context)->item : ItemID{};
}

TweakDBID GetTDBID(ItemID item) { return item.tdbid; }

}  // namespace

void HoldInRightHand(TweakDBID record) {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player) return;
    if (record.value == 0) {
        player->rightHand = {};
        return;
    }
    Handle<WeaponObject> weapon = MakeHandle<WeaponObject>();
    weapon->item = ItemID{record, 0, 0, 0, 0};
    player->rightHand = Handle<IScriptable>(weapon);
}

Handle<IScriptable> RightHandWeapon() {
    Handle<PlayerPuppet> player = LocalPlayer();
    return player ? player->rightHand : Handle<IScriptable>();
}

void RegisterHeldWeaponTypes(TypeSystem& types) {
    Class* itemObject = types.GetClass("ItemObject");
    weaponClass = RegisterNativeClass<WeaponObject>(types, "gameweaponObject", itemObject);
    types.SetScriptToNative("WeaponObject", "gameweaponObject");
    types.SetNativeToScript("gameweaponObject", "WeaponObject");
    AddNativeFunction(FunctionKind::Member, itemObject, "GetItemID", &GetItemID, {}, "gameItemID");
    AddNativeFunction(FunctionKind::Static, StructStatics(CName("gameItemID")), "GetTDBID", &ValueHandler<&GetTDBID>,
                      {"gameItemID"}, "TweakDBID");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameTransactionSystem"), "GetItemInSlot", &GetItemInSlot,
                      {"handle:gameObject", "TweakDBID"}, "handle:ItemObject");
}

}  // namespace Engine
