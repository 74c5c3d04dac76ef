module Vantorel.Tests.Bench

import Vantorel.Network.Managers.*
import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Inventory.VantorelServerInventory
import Vantorel.Phone.VantorelGlassesSystem
import Vantorel.Social.VantorelEmoteSystem
import Vantorel.World.VantorelDoorSync

// What the test bench reaches in the systems around it, noted in place of what they would do.

@wrapMethod(VantorelThirdPersonSystem)
public func Toggle() {
  Note("camera toggle");
}

@wrapMethod(VantorelThirdPersonSystem)
public func SetPoseView(on: Bool, yaw: Float) {
  Note("pose view " + (on ? "on " + FloatToStringPrec(yaw, 2) : "off"));
}

@wrapMethod(VantorelThirdPersonSystem)
public func BenchSeat(on: Bool) {
  Note("seat pose " + (on ? "on" : "off"));
}

@wrapMethod(VantorelServerInventory)
public func OpenMenu() {
  Note("own inventory");
}

@wrapMethod(VantorelGlassesSystem)
public func Toggle() {
  Note("optics toggle");
}

@wrapMethod(VantorelGlassesSystem)
public func OpenWorldMap() {
  Note("optics map");
}

@wrapMethod(VantorelEmoteSystem)
public func OpenMenu() {
  Note("emote menu");
}

@wrapMethod(VantorelRemoteActs)
public func Announce(act: String) {
  Note("announce " + act);
}

// The bench's state that the double reads.
public func TestBenchHold() -> String {
  return VantorelTestBench.Get(GetGameInstance()).hold;
}

public func TestBenchCrouch() -> Bool {
  return VantorelTestBench.Crouch(GetGameInstance());
}
