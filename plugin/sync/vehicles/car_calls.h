#pragma once
// The bundle's car methods of the network game system that both car schemes call every frame.
// A call that fails leaves the car alone and answers -1 where it answers. Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {

// "TeleportVehicle" to the position (its fourth part is ignored) with the orientation.
void TeleportCar(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car, Engine::Vector4 position,
                 Engine::Quaternion orientation);

// "VehicleBodySpeed": the speed of the car's physics body, m/s.
float CarBodySpeed(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car);

// "VehicleProbe": bit 0 in the air, 1 skidding, 2 traffic physics, 3 scene physics, 4 engine on,
// 5 front wheels centred, 6 switched on, 7 parked.
int32_t CarProbeBits(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car);

}  // namespace Vantorel
