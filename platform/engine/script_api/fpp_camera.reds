// The player's first-person camera. Its local orientation turns the view on top of where the
// player looks; the camera system's answers follow it.
public native class FPPCameraComponent extends CameraComponent {
  public final native func GetLocalOrientation() -> Quaternion;
  public final native func SetLocalOrientation(orientation: Quaternion);
}

@addMethod(PlayerPuppet)
public final native func GetFPPCameraComponent() -> ref<FPPCameraComponent>;
