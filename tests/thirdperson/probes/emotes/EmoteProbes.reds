module Vantorel.Tests

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Network.Managers.VantorelRemoteSync

// The third-person camera as the poses see it, while the camera itself is built elsewhere: each
// call is noted; the camera comes on when the test lets it (TestCameraComesOn) and shows the
// test's pose double. Copies sit in a vehicle while the test says so.
public static native func TestCameraComesOn() -> Bool;
public static native func TestCopySeated() -> Bool;

@addField(VantorelThirdPersonSystem)
public let testOn: Bool;

@addField(VantorelThirdPersonSystem)
public let testPoseDouble: wref<ScriptedPuppet>;

@wrapMethod(VantorelThirdPersonSystem)
public func Enable() {
  Note("camera enable");
  this.testOn = TestCameraComesOn();
}

@wrapMethod(VantorelThirdPersonSystem)
public func Disable(reason: String) {
  Note("camera disable " + reason);
  this.testOn = false;
}

@wrapMethod(VantorelThirdPersonSystem)
public func IsEnabled() -> Bool {
  return this.testOn;
}

@wrapMethod(VantorelThirdPersonSystem)
public func SetPoseView(on: Bool, yaw: Float) {
  Note("pose view " + (on ? "on " + FloatToStringPrec(yaw, 1) : "off"));
}

@wrapMethod(VantorelThirdPersonSystem)
public func PoseDouble() -> ref<ScriptedPuppet> {
  return this.testPoseDouble;
}

@wrapMethod(VantorelRemoteSync)
public func IsSeated(netId: String) -> Bool {
  return TestCopySeated() || wrappedMethod(netId);
}

// The camera as the player left it before the pose.
public func TestSetThirdPerson(on: Bool) {
  VantorelThirdPersonSystem.Get(GetGameInstance()).testOn = on;
}

public func TestShowPoseDouble(puppet: ref<ScriptedPuppet>) {
  VantorelThirdPersonSystem.Get(GetGameInstance()).testPoseDouble = puppet;
}
