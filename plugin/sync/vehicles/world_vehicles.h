#pragma once
// World cars driven locally: while the local player drives a world car this client simulates it
// and sends its state; a car left still rolling is simulated and sent for a lease of veh_lease
// seconds more (only with vehicles=v2), under the owner epoch it had when the driver left, until
// the server hands the car to someone else, the time is up or the car stops. Game thread; the
// native posts itself from other threads.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

struct WorldCarLease {
    bool active = false;
    float remaining = 0;  // s
    float elapsed = 0;    // s since the driver left
    uint32_t startEpoch = 0;
    Engine::WeakHandle<Engine::IScriptable> car;
    Engine::EntityID entityId{0};
    uint64_t netId = 0;
    float sendTimer = 0;  // s since the last send
};

// Native: the scripts hand a world car to this client (on) or take it back (off).
void DriveRemote(NetworkGameSystem& system, Engine::EntityID entity, bool on);
// The entity is gone: ends the lease when it is the leased car.
void ForgetLeasedCar(NetworkGameSystem& system, Engine::EntityID entity);
// Whether the entity is the car the local player left and still simulates and sends.
bool IsLeasedCar(NetworkGameSystem& system, Engine::EntityID entity);
// Tick step of the local state sampler: the lease of the car left behind.
void TickWorldCarLease(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
