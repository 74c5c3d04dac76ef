#pragma once
// Vehicle effects: the passenger camera (passenger_camera.h), dent grids (vehicle_dent_grid.h),
// the wheels of followed cars (remote_wheels.h) and world destruction (world_destruction.h).
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Tick steps, while logged in and in the world.
void UpdateWorldDestructionHook();
void UpdatePassengerCamera();

// Natives.
Engine::String ReadVehicleDentGrid(const Engine::Handle<Engine::IScriptable>& entity);
void SetWorldDestructionGame(NetworkGameSystem* system);
int32_t ApplyWorldDestruction(const Engine::String& id, const Engine::String& comp, float velocity, float x, float y,
                              float z);
Engine::String PollWorldDestruction();

// Whether the local player sits as a passenger; written by a native on any thread, read by the
// passenger camera.
void SetPassengerCameraSeated(bool seated);
bool PassengerCameraSeated();

}  // namespace Vantorel

namespace VehicleFx {

void WorldChanged();
void Forget(Engine::EntityID entity);

}  // namespace VehicleFx
