module Vantorel.Tests

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Rp.VantorelRpSystem

// Until the character router is in the bundle, the RP core is offered each character text first.
@wrapMethod(NetworkGameSystem)
public func OnCharacterPacket(payload: String) {
  if VantorelRpSystem.Route(this.GetGameInstance(), payload) {
    return;
  }
  wrappedMethod(payload);
}
