#pragma once
// The plug-in's estimate of the server's clock, from which every sample time is taken.
namespace Vantorel {

class NetworkGameSystem;

// Tick step.
void UpdateServerClock(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
