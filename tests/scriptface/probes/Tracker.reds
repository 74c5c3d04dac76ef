module Vantorel.Tests

import Vantorel.Network.Managers.*

// The plug-in's action tracker on the stand-in network system: its natives record each call.
public func TestGiveTracker() {
  GameInstance.GetNetworkGameSystem().playerActionTracker = new PlayerActionTracker();
}
