#pragma once
// Remote cars follow their owners.
#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Tick step.
void UpdateRemoteVehicles(NetworkGameSystem& system, float dt);

// A transform of the car arrived: its pending timed placement is dropped.
void ErasePendingCarPlacement(NetworkGameSystem& system, Engine::EntityID car);
// The car jumped: what the two follower schemes kept of it starts over.
void ForgetCarFollowing(NetworkGameSystem& system, Engine::EntityID car);

}  // namespace Vantorel
