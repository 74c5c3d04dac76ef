#pragma once
// Sampling the local player's state on foot and in a car for the server.
namespace Vantorel {

class NetworkGameSystem;

// Tick step.
void SampleLocalState(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
