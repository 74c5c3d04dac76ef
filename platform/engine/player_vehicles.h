#pragma once
// The player's own vehicles of the save, as the game's vehicle system keeps them
// ("VehicleSystem" from "GameInstance.GetVehicleSystem"): "GetPlayerVehicles" (out list) lists
// each ("PlayerVehicle": its name, record and whether it may be summoned); "EnablePlayerVehicle"
// (vehicle, enable, despawn) switches the one whose record's debug name or whose name is the
// text, and adds a vehicle record of the database that the list lacks when enabling; false when
// neither. Each game instance has its own list, empty until the host gives the save's. Game thread.
#include <string>
#include <vector>

#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

struct SaveVehicle {
    std::string name;
    TweakDBID record;
    bool unlocked = true;
    bool operator==(const SaveVehicle&) const = default;
};

// Host side; nothing without a game instance.
void SetSaveVehicles(const std::vector<SaveVehicle>& vehicles);
std::vector<SaveVehicle> SaveVehicles();

void RegisterPlayerVehicleTypes(TypeSystem& types);
void CreateVehicleSystem(GameInstance& instance);

}  // namespace Engine
