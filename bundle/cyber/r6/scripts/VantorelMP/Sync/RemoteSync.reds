module Vantorel.Network.Managers

// Remote sync of profiles and seats: the sync lines, the 0.25 s tick and the spawn specs
// of remote players' copies. The feature itself is still to come: until then this answers what a
// missing feature answers.
public class VantorelRemoteSync extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRemoteSync> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteSync") as VantorelRemoteSync;
  }

  public func OnSyncPacket(net: ref<NetworkGameSystem>, line: String) {}

  public func OnSyncTick(net: ref<NetworkGameSystem>) {}

  public func OnRemoteSpawned(netId: String, id: EntityID) {}

  // The copy's spawn blueprint from the player's look, or from the player's parts; null without one.
  public func LookSpec(netId: String) -> ref<DynamicEntitySpec> {
    return null;
  }

  public func AvatarSpec(netId: String) -> ref<DynamicEntitySpec> {
    return null;
  }

  // The network id of the profile last dressed on the entity; "" when none.
  public func NetIdOf(entity: ref<Entity>) -> String {
    return "";
  }
}
