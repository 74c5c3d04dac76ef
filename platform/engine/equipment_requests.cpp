/*
 * Turns a script's queued weapon request into a change of what the local player's right hand
 * holds. QueueRequest checks the request's type and owner, Drawn picks a record from the player's
 * weapons, and HoldInRightHand gets the result. SetPlayerWeapons fills the same single Equipment
 * that requests read. Registration must come first, as the type check compares with a class it
 * creates.
 */
#include "platform/engine/equipment_requests.h"

#include <cstddef>
#include <optional>

#include "platform/engine/enum_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/stack_frame.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// The slot requests form a range of which only the ends are named; 2 lies between them, and Drawn
// takes it as the second slot.
enum class Manipulation : int32_t {
    RequestWeaponSlot1 = 1,
    RequestWeaponSlot3 = 3,
    RequestFists = 4,
    RequestLastUsedOrFirstAvailableWeapon = 5,
    UnequipWeapon = 6,
};

Class* requestClass = nullptr;
Class* weaponRequestClass = nullptr;

class SystemRequest : public IScriptable {
public:
    Class* GetNativeType() override { return requestClass; }
};

class WeaponRequest final : public SystemRequest {
public:
    Class* GetNativeType() override { return weaponRequestClass; }
    WeakHandle<IScriptable> owner;
    int32_t requestType = 0;
};

// The local player's equipment; a new player starts without weapons.
struct Equipment {
    WeakHandle<IScriptable> player;
    PlayerWeapons weapons;
    TweakDBID lastWeapon{};  // the slot weapon last drawn by a request
};

Equipment& EquipmentOf(const Handle<PlayerPuppet>& player) {
    static Equipment equipment;
    // Another player than the stored one replaces the whole state, last weapon included, so
    // nothing carries over from one player to the next.
    if (equipment.player.Lock().Get() != player.Get()) equipment = {WeakHandle<IScriptable>(Handle<IScriptable>(player.Get())), {}, {}};
    return equipment;
}

// The record the action puts in the hand; 0 empties it, nullopt leaves it as it is.
std::optional<TweakDBID> Drawn(const Equipment& equipment, int32_t action) {
    const PlayerWeapons& weapons = equipment.weapons;
    // An unset record must become nullopt here: passed on as 0 it would empty the hand instead of
    // leaving it alone.
    auto given = [](TweakDBID record) { return record.value ? std::optional<TweakDBID>(record) : std::nullopt; };
    if (action == static_cast<int32_t>(Manipulation::UnequipWeapon)) return TweakDBID{0};
    if (action == static_cast<int32_t>(Manipulation::RequestFists)) return given(weapons.fists);
    if (action >= static_cast<int32_t>(Manipulation::RequestWeaponSlot1) && action <= static_cast<int32_t>(Manipulation::RequestWeaponSlot3)) {
        // Request 1 reads slots[0] and request 3 slots[2]; the range check above keeps the index
        // inside the array.
        return given(weapons.slots[static_cast<size_t>(action - 1)]);
    }
    if (action != static_cast<int32_t>(Manipulation::RequestLastUsedOrFirstAvailableWeapon)) return std::nullopt;
    if (equipment.lastWeapon.value) return equipment.lastWeapon;
    // With slots {0, A, B} this draws A; the fists are no fallback here.
    for (TweakDBID slot : weapons.slots) {
        if (slot.value) return slot;
    }
    return std::nullopt;
}

void QueueRequest(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> request;
    frame->ReadArgument(&request);
    frame->SkipEndOfArguments();
    // This gets the first look at the request, even a null one, and when it answers true nothing
    // below runs.
    if (TakeEquipmentRequest(request.Get())) return;
    Handle<PlayerPuppet> player = LocalPlayer();
    // The cast below is unchecked, so the type has to be proved here.
    if (!request || !player || !request->GetType()->IsA(weaponRequestClass)) return;
    auto* weapon = static_cast<WeaponRequest*>(request.Get());
    if (weapon->owner.Lock().Get() != player.Get()) return;
    Equipment& equipment = EquipmentOf(player);
    std::optional<TweakDBID> drawn = Drawn(equipment, weapon->requestType);
    if (!drawn) return;
    // Neither the fists nor an emptied hand is remembered: after slot 2 and then the fists,
    // request 5 draws slot 2's weapon again.
    if (drawn->value && drawn->value != equipment.weapons.fists.value) equipment.lastWeapon = *drawn;
    HoldInRightHand(*drawn);
}

// The game the object lives in: the one game instance there is.
void GetGame(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<ScriptGameInstance*>(result) = {CurrentGameInstance(), nullptr};
}

}  // namespace

void SetPlayerWeapons(const PlayerWeapons& weapons) {
    Handle<PlayerPuppet> player = LocalPlayer();
    // The hand itself does not change until the next request.
    if (player) EquipmentOf(player).weapons = weapons;
}

void RegisterEquipmentRequestTypes(TypeSystem& types) {
    // The enum and the base class come before what refers to them: the weapon request derives from
    // requestClass and names the enum as a property's type.
    types.RegisterType(NewTypeObject<EnumType>("EquipmentManipulationAction", uint8_t{4}), types.NextAsyncTypeId());
    requestClass = RegisterNativeClass<SystemRequest>(types, "ScriptableSystemRequest", types.GetClass("IScriptable"));
    weaponRequestClass = RegisterNativeClass<WeaponRequest>(types, "EquipmentSystemWeaponManipulationRequest", requestClass);
    weaponRequestClass->AddProperty("whandle:gameObject", "owner", offsetof(WeaponRequest, owner));
    weaponRequestClass->AddProperty("EquipmentManipulationAction", "requestType", offsetof(WeaponRequest, requestType));
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameScriptableSystem"), "QueueRequest", &QueueRequest,
                      {"handle:ScriptableSystemRequest"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameObject"), "GetGame", &GetGame, {}, "ScriptGameInstance");
}

}  // namespace Engine
