#pragma once
// The game's camera system as the scripts ask it ("CameraSystem", from
// "GameInstance.GetCameraSystem"): "GetActiveCameraForward" gives the active camera's forward
// direction in world space (W 0), "GetActiveCameraWorldTransform" (out "Transform") its world
// position and the orientation that looks along that direction, unrolled. The host sets both;
// until then the camera stands at the origin looking (0, 1, 0) (north, level). The player's
// first-person camera ("PlayerPuppet.GetFPPCameraComponent") turns both answers by its local
// orientation (none until set), applied before the host's look, and moves it by its local
// position ("GetLocalPosition"/"SetLocalPosition": X right, Y forward, Z up in the frame of the
// host's look; it rests at the origin, "GetInitialPosition"). "GetFOV" is its field of view in
// degrees (80 until the host narrows it). "ProjectPoint" places a world point on the 16:9 screen
// of that camera (X right, Y up, -1 to 1 at the edges; W 1), and refuses a point behind it (all
// zero). It is a camera component (camera_components.h). Each
// game instance has its own. Game thread.
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: the active camera looks this way from now on (normalised here; a zero vector is
// ignored). No effect without a game instance.
void SetCameraForward(Vector4 forward);
// Host side: the active camera stands there from now on (W 1). No effect without a game instance.
void SetCameraPosition(Vector4 position);

// Host side: the first-person camera's field of view in degrees (0 < degrees < 180).
void SetCameraFieldOfView(float degrees);
Vector4 CameraLocalPosition();
void SetCameraLocalPosition(Vector4 position);
// Where the first-person camera is in the world: the host's camera position moved by its local place.
Vector4 CameraWorldPosition();
// Where the first-person camera looks in the world (W 0), as "GetActiveCameraForward" answers.
Vector4 CameraWorldForward();

void RegisterCameraSystemTypes(TypeSystem& types);
void CreateCameraSystem(GameInstance& instance);

}  // namespace Engine
