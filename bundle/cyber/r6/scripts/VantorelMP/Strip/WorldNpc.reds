module Vantorel.Strip

import Vantorel.Network.Managers.NetworkGameSystem

// A puppet of the world: neither the player nor the copy of a remote player.
public func VantorelIsWorldNpc(puppet: ref<ScriptedPuppet>) -> Bool {
  if !IsDefined(puppet) || puppet.IsPlayer() {
    return false;
  }
  let net = GameInstance.GetNetworkGameSystem();
  return !IsDefined(net) || !net.IsRemoteEntity(puppet.GetEntityID());
}
