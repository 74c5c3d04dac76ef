#pragma once
// World cars driven locally: simulated and sent by this client, also for a lease after leaving.
#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Native: the scripts hand a world car to this client or take it back.
void DriveRemote(NetworkGameSystem& system, Engine::EntityID entity, bool on);
// The entity is gone: ends the lease when it is the leased car.
void ForgetLeasedCar(NetworkGameSystem& system, Engine::EntityID entity);
// Whether the entity is the car the local player left and still simulates and sends.
bool IsLeasedCar(NetworkGameSystem& system, Engine::EntityID entity);
// Tick step of the local state sampler: the lease of the car left behind.
void TickWorldCarLease(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
