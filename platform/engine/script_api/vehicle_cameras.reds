// The vehicle camera: its perspectives, the camera manager of a car and the player's request for
// a perspective, which status effects tagged "VehicleFPP" or "VehicleCombatNoInterruptions" block.

enum vehicleCameraPerspective {
  FPP = 0,
  TPPClose = 1,
  TPPMedium = 2,
  TPPFar = 3,
}

public native class VehicleCameraManager extends IScriptable {
  public final native func GetActivePerspective() -> vehicleCameraPerspective;
}

// Null for a car whose camera the game does not switch.
@addMethod(VehicleObject)
public final native func GetCameraManager() -> ref<VehicleCameraManager>;

// Queued on the player: the camera of the car he sits in takes the perspective.
public native class vehicleRequestCameraPerspectiveEvent extends Event {
  native let cameraPerspective: vehicleCameraPerspective;
}
