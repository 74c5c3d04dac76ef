#pragma once
// The remote copy tick: every copy follows its player each frame.
namespace Vantorel {

class NetworkGameSystem;

// Tick step.
void UpdateRemoteCopies(NetworkGameSystem& system, float dt);

}  // namespace Vantorel
