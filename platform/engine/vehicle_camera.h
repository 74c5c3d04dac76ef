#pragma once
// The engine's outside (third-person) vehicle camera: each camera frame, on the camera's own
// thread, the camera decision asks the outside-camera check whether the camera may be used. The
// check forbids it to a player who sits as a passenger. In this build the decision reaches the
// check by the branch 16 bytes into its code. Plug-ins find both by address id.
#include <cstddef>
#include <cstdint>

namespace Engine {

inline constexpr uint32_t kOutsideCameraCheckAddressId = 0xa0de10f8;
inline constexpr uint32_t kCameraDecisionAddressId = 0xd9bc122f;
inline constexpr size_t kCameraDecisionCallOffset = 16;
using OutsideCameraCheckFn = bool (*)(const void* camera);

// The check's body: the outside camera is allowed unless the local player is a passenger.
bool OutsideCameraCheck(const void* camera);

// Where the local player sits, as the host says; any thread.
void SetLocalPlayerPassenger(bool passenger);

// The camera thread's question of one frame: through the camera decision, as the address table
// has it (false when it has none).
bool AskOutsideCamera();

}  // namespace Engine
