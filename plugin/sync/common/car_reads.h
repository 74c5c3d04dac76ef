#pragma once
// What the car features read of a car entity: its motion through its own script method, and its
// kind and attachment state from the engine. Game thread.
#include <cstdint>

#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

// "GetLinearVelocity"; zero when there is no entity, the call fails or a part is not finite.
Engine::Vector4 GetCarVelocity(Engine::IScriptable* car);

// The entity's attachment state (4: attached to the world), by a guarded read; 0 when it cannot
// be read.
uint8_t EntityAttachState(Engine::IScriptable* entity);
// Where the entity keeps it, for a read that takes it with neighbouring fields.
constexpr uintptr_t kAttachStateOffset = 0x156;

// Whether the object is a car or a bike ("vehicleBaseObject"); one of the game's objects
// ("gameObject").
bool IsVehicleObject(Engine::IScriptable* object);
bool IsGameObject(Engine::IScriptable* object);

float Length3(Engine::Vector4 v);
bool IsFinite3(Engine::Vector4 v);

}  // namespace Vantorel
