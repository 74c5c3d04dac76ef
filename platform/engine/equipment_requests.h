#pragma once
// The player's weapon requests as the game's equipment system takes them: a scriptable system's
// "QueueRequest" (request) with an "EquipmentSystemWeaponManipulationRequest" whose owner is the
// local player changes what his right hand holds (held_weapons.h) at once, by its
// "EquipmentManipulationAction": "UnequipWeapon" empties the hand, "RequestWeaponSlot1" to 3
// draw that slot's weapon, "RequestFists" the fists, "RequestLastUsedOrFirstAvailableWeapon" the
// weapon last drawn by a request, else the first filled slot's. A request the player's weapons
// cannot answer (an empty slot, no fists given, no weapon at all), another owner or another
// request changes nothing. The equipment system of an object's game is "EquipmentSystem.GetInstance"
// (owner), that game "GameObject.GetGame". Game thread.
#include <array>

#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// The weapons of the local player's equipment; none until the host gives them.
struct PlayerWeapons {
    std::array<TweakDBID, 3> slots{};
    TweakDBID fists{};
};

// Host side: the local player's weapons from now on (nothing without a local player); a player
// who enters the world anew has none.
void SetPlayerWeapons(const PlayerWeapons& weapons);

// After RegisterScriptSystemTypes and RegisterHeldWeaponTypes.
void RegisterEquipmentRequestTypes(TypeSystem& types);

}  // namespace Engine
