#pragma once
// A car's lights as the scripts switch them: "VehicleLightQuestToggleEvent" (light type, toggle)
// queued on a vehicle ("Entity.QueueEvent") reaches its "OnVehicleLightQuestToggle" the frame
// after. The stand-in draws no light: each toggle is noted for the car, oldest first, for the
// host. "VehicleComponent.IsDriver" (game, object) answers whether the object sits in a
// vehicle's driver seat. Game thread.
#include <cstdint>
#include <vector>

#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// The game's "vehicleELightType" flags.
enum class VehicleLight : int32_t { Brake = 1, LeftBlinker = 2, RightBlinker = 4, Blinkers = 6, Reverse = 8, Head = 16 };

struct LightToggle {
    VehicleLight light = VehicleLight::Brake;
    bool on = false;
};

// Host side: the toggles the car got in this game instance, oldest first.
std::vector<LightToggle> LightToggles(EntityID vehicle);

// Engine side: after the vehicle classes; a new game instance starts with no toggles noted.
void RegisterVehicleLightTypes(TypeSystem& types);
void CreateVehicleLights(GameInstance& instance);

}  // namespace Engine
