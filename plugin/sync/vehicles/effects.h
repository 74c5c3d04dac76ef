#pragma once
// Vehicle effects: the passenger camera (passenger_camera.h), dent grids (dent_grid.h) and the
// wheels of followed cars (wheels.h); a changed world also clears the world destruction's tables.
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Tick step, while logged in and in the world.
void UpdatePassengerCamera();

// Natives.
Engine::String ReadVehicleDentGrid(const Engine::Handle<Engine::IScriptable>& entity);

// Whether the local player sits as a passenger; written by a native on any thread, read by the
// passenger camera.
void SetPassengerCameraSeated(bool seated);
bool PassengerCameraSeated();

}  // namespace Vantorel

namespace VehicleFx {

void WorldChanged();
void Forget(Engine::EntityID entity);

}  // namespace VehicleFx
