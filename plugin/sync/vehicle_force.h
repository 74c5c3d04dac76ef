#pragma once
// Vehicle force: remote and traffic cars switched to simple movement without their physics body.
#include "platform/engine/value_types.h"

namespace VehicleForce {

// Once per process, when the option thread_log is on: reports the engine's threads.
void ProbeOnce();
// The world changes: every switched car is forgotten.
void WorldChanged();
void Forget(Engine::EntityID entity);

}  // namespace VehicleForce
