module Vantorel.Tests.Bench

import Vantorel.Camera.VantorelThirdPersonSystem

// The third-person self test, noted when the avatar bench asks for it.
@wrapMethod(VantorelThirdPersonSystem)
public func SelfTest() {
  Note("self test");
  wrappedMethod();
}

public func TestCameraLooks() -> Vector4 {
  return GameInstance.GetCameraSystem(GetGameInstance()).GetActiveCameraForward();
}
