module Vantorel.Tests

import Vantorel.Network.Managers.VantorelRemoteSync

// The network id the remote sync knows for a copy, as the test programs it; the sync's own
// answer where the test programs none.
public static native func TestNetIdOf(id: EntityID) -> String;

@wrapMethod(VantorelRemoteSync)
public func NetIdOf(entity: ref<Entity>) -> String {
  let programmed = TestNetIdOf(entity.GetEntityID());
  return StrLen(programmed) > 0 ? programmed : wrappedMethod(entity);
}

// The reason of each force-ragdoll event that reaches an NPC.
public static native func TestRagdollForced(reason: CName);

@wrapMethod(NPCPuppet)
protected cb func OnRagdollForce(evt: ref<RagdollForceEvent>) -> Bool {
  TestRagdollForced(evt.reason);
  return wrappedMethod(evt);
}
