module Vantorel.Tests

import Vantorel.Network.Managers.VantorelRemoteSync

// The network id the remote sync knows for a copy, as the test programs it.
public static native func TestNetIdOf(id: EntityID) -> String;

@wrapMethod(VantorelRemoteSync)
public func NetIdOf(entity: ref<Entity>) -> String {
  return TestNetIdOf(entity.GetEntityID());
}
