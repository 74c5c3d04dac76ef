#pragma once
// The game's camera system as the scripts ask it ("CameraSystem", from
// "GameInstance.GetCameraSystem"): "GetActiveCameraForward" gives the active camera's forward
// direction in world space (W 0), which the host sets; (0, 1, 0) (north, level) until then.
// Each game instance has its own. Game thread.
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: the active camera looks this way from now on (normalised here; a zero vector is
// ignored). No effect without a game instance.
void SetCameraForward(Vector4 forward);

void RegisterCameraSystemTypes(TypeSystem& types);
void CreateCameraSystem(GameInstance& instance);

}  // namespace Engine
