module Vantorel.Camera

// The keys: Alt held with the mouse wheel or Page Up / Page Down zooms while third person is on;
// F5 released asks for a toggle, which the next frame handles.

@addMethod(VantorelThirdPersonSystem)
protected cb func OnTppKey(evt: ref<KeyInputEvent>) -> Bool {
  let key = evt.GetKey();
  let action = evt.GetAction();
  if Equals(key, EInputKey.IK_Alt) {
    this.altDown = !Equals(action, EInputAction.IACT_Release);
    return false;
  }
  if Equals(key, EInputKey.IK_F5) {
    if Equals(action, EInputAction.IACT_Release) {
      this.toggleAsked = true;
    }
    return false;
  }
  if !this.enabled || !this.altDown || !Equals(action, EInputAction.IACT_Press) {
    return false;
  }
  let step = VantorelThirdPersonSystem.ZoomStep(key);
  if step != 0.0 {
    this.distance = ClampF(this.distance + step, 1.5, 4.0);
  }
  return false;
}

// In (closer) on wheel up or Page Up, out on wheel down or Page Down.
@addMethod(VantorelThirdPersonSystem)
public static func ZoomStep(key: EInputKey) -> Float {
  if Equals(key, EInputKey.IK_MouseWheelUp) || Equals(key, EInputKey.IK_PageUp) {
    return -0.25;
  }
  if Equals(key, EInputKey.IK_MouseWheelDown) || Equals(key, EInputKey.IK_PageDown) {
    return 0.25;
  }
  return 0.0;
}
