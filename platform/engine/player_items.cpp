/*
 * Answers quantity questions from two sources: the local player's money, a single integer on the
 * current instance's TransactionSystem, and the carried items of puppets. Script calls arrive with
 * that system as context, while the host and engine functions look it up through CurrentSystem and
 * do nothing, or give 0, when there is none. GivePlayerMoney and TakePlayerMoney raise a notice
 * with the new balance; SetPlayerMoney writes the balance without one.
 */
#include "platform/engine/player_items.h"

#include <algorithm>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/hud_notices.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_types.h"

namespace Engine {
namespace {

Class* weaponRecordClass = nullptr;

class TransactionSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<TransactionSystem>(); }
    int32_t playerMoney = 0;
    // 0 means no limit; the setter keeps it from going negative.
    int32_t moneyPerRemoval = 0;
};

// Set at registration; CarriedQuantity uses it to decide whether an object may be treated as an
// Entity.
Class* puppetClass = nullptr;

// Gives the amount of the first entry with this record, and 0 for null, for an object that is no
// puppet or for an item not carried. The class check has to stay ahead of the unchecked cast to
// Entity.
int32_t CarriedQuantity(IScriptable* object, TweakDBID record) {
    if (!object || !object->GetType()->IsA(puppetClass)) return 0;
    for (const auto& [carried, amount] : CarriedItems(*static_cast<Entity*>(object))) {
        if (carried == record) return amount;
    }
    return 0;
}

void GetItemQuantity(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    ItemID item{};
    frame->ReadArgument(&object);
    frame->ReadArgument(&item);
    frame->SkipEndOfArguments();
    // The null test matters when there is no local player: a null object would otherwise equal the
    // null player and be credited with the money.
    bool player = object && object.Get() == LocalPlayer().Get();
    // Items are compared by record alone, so the other parts of the ItemID don't matter. With 300
    // money and no carried money entry, the player's answer is 300 + 0.
    int32_t money = player && item.tdbid == MoneyItem().tdbid ? static_cast<TransactionSystem*>(context)->playerMoney : 0;
    if (result) *static_cast<int32_t*>(result) = money + CarriedQuantity(object.Get(), item.tdbid);
}

void HasItem(IScriptable* context, StackFrame* frame, void* result, IType* type) {
    int32_t quantity = 0;
    // GetItemQuantity reads both arguments and ends the frame, so this function must not touch the
    // frame itself.
    GetItemQuantity(context, frame, &quantity, type);
    if (result) *static_cast<bool*>(result) = quantity > 0;
}

void Money(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<ItemID*>(result) = MoneyItem();
}

void IsItemWeapon(IScriptable*, StackFrame* frame, void* result, IType*) {
    ItemID item{};
    frame->ReadArgument(&item);
    frame->SkipEndOfArguments();
    // An id without a record type answers false; record classes derived from the weapon class
    // count as weapons.
    Class* type = TweakDB::Get().RecordType(item.tdbid);
    if (result) *static_cast<bool*>(result) = type && type->IsA(weaponRecordClass);
}

Class* AddRecordClass(TypeSystem& types, const char* name, const char* base) {
    auto* type = NewTypeObject<AbstractClass>(name, types.GetClass(base));
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

}  // namespace

void SetPlayerMoney(int32_t amount) {
    if (auto* transactions = CurrentSystem<TransactionSystem>()) transactions->playerMoney = amount;
}

void SetMoneyTakenPerRemoval(int32_t most) {
    if (auto* transactions = CurrentSystem<TransactionSystem>()) transactions->moneyPerRemoval = std::max(most, 0);
}

ItemID MoneyItem() { return ItemID{TweakDBIdOf("Items.money"), 0, 0, 0, 0}; }

int32_t PlayerMoney() {
    auto* transactions = CurrentSystem<TransactionSystem>();
    return transactions ? transactions->playerMoney : 0;
}

void GivePlayerMoney(int32_t amount) {
    auto* transactions = CurrentSystem<TransactionSystem>();
    // Zero and negative amounts are ignored, so this call can't be used to take money.
    if (!transactions || amount <= 0) return;
    transactions->playerMoney += amount;
    RaiseCurrencyNotice(amount, transactions->playerMoney);
}

int32_t TakePlayerMoney(int32_t amount) {
    auto* transactions = CurrentSystem<TransactionSystem>();
    if (!transactions || amount <= 0) return 0;
    // Limited first by the balance, then by the share per removal. With 1000 money and a share of
    // 300, asking for 1000 takes 300 and leaves 700; with a share of 0 it takes all 1000.
    int32_t taken = std::min(amount, transactions->playerMoney);
    if (transactions->moneyPerRemoval > 0) taken = std::min(taken, transactions->moneyPerRemoval);
    transactions->playerMoney -= taken;
    // Raised after the subtraction so that the notice carries the new balance; the change itself
    // goes in as a negative number. Taking nothing raises none.
    if (taken > 0) RaiseCurrencyNotice(-taken, transactions->playerMoney);
    return taken;
}

void RegisterPlayerItemTypes(TypeSystem& types) {
    RegisterGameSystem<TransactionSystem>(types, "gameTransactionSystem", "TransactionSystem", "GetTransactionSystem",
                                          "handle:gameTransactionSystem");
    AddNativeFunction(FunctionKind::Member, SystemClass<TransactionSystem>(), "GetItemQuantity", &GetItemQuantity,
                      {"handle:gameObject", "gameItemID"}, "Int32");
    AddNativeFunction(FunctionKind::Member, SystemClass<TransactionSystem>(), "HasItem", &HasItem, {"handle:gameObject", "gameItemID"}, "Bool");
    Class* market = NewTypeObject<AbstractClass>("MarketSystem", types.GetClass("IScriptable"));
    types.RegisterType(market, types.NextAsyncTypeId());
    AddNativeFunction(FunctionKind::Static, market, "Money", &Money, {}, "gameItemID");
    Class* rpg = NewTypeObject<AbstractClass>("RPGManager", types.GetClass("IScriptable"));
    types.RegisterType(rpg, types.NextAsyncTypeId());
    AddNativeFunction(FunctionKind::Static, rpg, "IsItemWeapon", &IsItemWeapon, {"gameItemID"}, "Bool");
    puppetClass = types.GetClass("gamePuppet");
    // The item record class must come first, because the weapon class finds it by name as its
    // base.
    AddRecordClass(types, "gamedataItem_Record", "gamedataTweakDBRecord");
    weaponRecordClass = AddRecordClass(types, "gamedataWeaponItem_Record", "gamedataItem_Record");
}

void CreateTransactionSystem(GameInstance& instance) { AddGameSystem<TransactionSystem>(instance); }

}  // namespace Engine
