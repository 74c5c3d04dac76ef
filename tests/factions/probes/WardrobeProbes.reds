module Vantorel.Tests.Factions.Wardrobe

import Vantorel.Camera.VantorelThirdPersonSystem

// What the camera shows: "first" or "third", and the pose view's heading while it is on.
@addMethod(VantorelThirdPersonSystem)
public func TestWardrobeView() -> String {
  let view = this.IsEnabled() ? "third" : "first";
  return this.poseOn ? view + " pose " + FloatToStringPrec(this.poseYaw, 1) : view;
}
