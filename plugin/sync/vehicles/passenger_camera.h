#pragma once
// The outside vehicle camera for a player who sits as a passenger: a detour on the engine's
// outside-camera check, attached once the check and the camera decision that calls it match this
// game build, allows the camera that the check forbids while the option is on and the native
// said the player sits as a passenger. The detour runs on the engine's camera thread; the frame
// update (effects.h) on the game thread.
namespace Vantorel {

// Tests: the detour comes off and the next frame installs it again.
void ResetPassengerCamera();

}  // namespace Vantorel
