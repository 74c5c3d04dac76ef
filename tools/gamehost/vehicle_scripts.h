#pragma once
// The stand-in game's script methods for cars (installed with the remote methods, recorded like
// every other): TeleportVehicle, which moves the car; VehicleSetup; VehicleFloor over a flat floor
// at height 0; ApplyVehicleSteer, ApplyVehicleWheels, ApplyVehicleBoard (which keeps the engine
// speed on the car), ApplyVehicleLights, ApplyVehicleEngine, PushPropsAhead, VehicleBodySpeed,
// VehicleProbe, and FindWorldEntity (the live entity of an id, as the prop sync looks props up).
#include <vector>

#include "tools/gamehost/game_scripts.h"

namespace GameHost {

std::vector<GameScripts::Method> VehicleScriptMethods();

// The floor under every car is cut away (VehicleFloor finds none) or back. Process-wide.
void CutCarFloor(bool cut);

}  // namespace GameHost
