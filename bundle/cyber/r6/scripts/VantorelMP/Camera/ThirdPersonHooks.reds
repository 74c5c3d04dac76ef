module Vantorel.Camera

// The eye height above the feet while the camera is behind the body (0 otherwise).
@addField(PlayerPuppet)
public let m_vantorelTppEye: Float;

// Melee aims from the body, not from the camera behind it.
@wrapMethod(MeleeAttackGenericEvents)
protected func GetCameraTransformForMelee(scriptInterface: ref<StateGameScriptInterface>) -> Transform {
  let transform = wrappedMethod(scriptInterface);
  if !VantorelMP_IsActive() {
    return transform;
  }
  let player = scriptInterface.executionOwner as PlayerPuppet;
  if !IsDefined(player) || player.m_vantorelTppEye <= 0.0 {
    return transform;
  }
  let feet = player.GetWorldPosition();
  transform.position = new Vector4(feet.X, feet.Y, feet.Z + player.m_vantorelTppEye, 1.0);
  return transform;
}

// The sights are not at the eye behind the body: the hip-fire crosshair instead.
// The controller's own state stays Aim, so it is right again once third person goes off.
@wrapMethod(gameuiCrosshairBaseGameController)
protected func UpdateCrosshairState() {
  let state = this.m_crosshairState;
  if !VantorelMP_IsActive() || !Equals(state, gamePSMCrosshairStates.Aim) {
    wrappedMethod();
    return;
  }
  let camera = VantorelThirdPersonSystem.Get(GetGameInstance());
  if !IsDefined(camera) || !camera.IsEnabled() {
    wrappedMethod();
    return;
  }
  this.m_crosshairState = gamePSMCrosshairStates.HipFire;
  wrappedMethod();
  this.m_crosshairState = state;
}
