#include "platform/engine/player_equipment.h"

#include <array>
#include <map>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_records.h"

namespace Engine {
namespace {

constexpr int32_t kWeaponArea = 1;

Class* playerDataClass = nullptr;

class PlayerData final : public IScriptable {
public:
    Class* GetNativeType() override { return playerDataClass; }
};

struct Equipment {
    WeakHandle<IScriptable> player;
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
    if (equipment.player.Lock().Get() != player.Get()) equipment = {WeakHandle<IScriptable>(Handle<IScriptable>(player.Get())), {}};
    return &equipment;
}

int32_t SlotCount(int32_t area) { return area == kWeaponArea ? 3 : 1; }

bool ValidSlot(int32_t area, int32_t index) {
    return area > 0 && area < static_cast<int32_t>(kEquipmentAreas.size()) && index >= 0 && index < SlotCount(area);
}

TweakDBID InSlot(int32_t area, int32_t index) {
    Equipment* equipment = PlayerEquipment();
    if (!equipment || !ValidSlot(area, index)) return {};
    auto found = equipment->areas.find(area);
    return found == equipment->areas.end() ? TweakDBID{} : found->second[static_cast<size_t>(index)];
}

bool Equipped(TweakDBID item) {
    Equipment* equipment = PlayerEquipment();
    if (!equipment || item.value == 0) return false;
    for (const auto& [area, slots] : equipment->areas) {
        for (TweakDBID held : slots) {
            if (held == item) return true;
        }
    }
    return false;
}

void Of(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> owner;
    frame->ReadArgument(&owner);
    frame->SkipEndOfArguments();
    bool player = owner && owner.Get() == LocalPlayer().Get();
    if (result) *static_cast<Handle<IScriptable>*>(result) = player ? Handle<IScriptable>(MakeHandle<PlayerData>()) : Handle<IScriptable>();
}

void GetItemInEquipSlot(IScriptable*, StackFrame* frame, void* result, IType*) {
    int32_t area = 0, index = 0;
    frame->ReadArgument(&area);
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    if (result) *static_cast<ItemID*>(result) = ItemID{InSlot(area, index), 0, 0, 0, 0};
}

void IsEquipped(IScriptable*, StackFrame* frame, void* result, IType*) {
    ItemID item{};
    frame->ReadArgument(&item);
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = Equipped(item.tdbid);
}

}  // namespace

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
    Equipment* equipment = &character == LocalPlayer().Get() ? PlayerEquipment() : nullptr;
    if (!equipment) return;
    for (auto& [area, slots] : equipment->areas) {
        for (TweakDBID& held : slots) {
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
}

}  // namespace Engine
