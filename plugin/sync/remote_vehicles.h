#pragma once
// Remote cars follow their owners.
namespace Vantorel {

class NetworkGameSystem;

// Tick step.
void UpdateRemoteVehicles(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
