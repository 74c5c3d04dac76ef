module Vantorel.Network.Managers

// The remote sync as a missing feature answers: lines and ticks change nothing, no spawn spec.
public class VantorelRemoteSync extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRemoteSync> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteSync") as VantorelRemoteSync;
  }

  public func OnSyncPacket(net: ref<NetworkGameSystem>, line: String) {}

  public func OnSyncTick(net: ref<NetworkGameSystem>) {}

  public func OnRemoteSpawned(netId: String, id: EntityID) {}

  public func LookSpec(netId: String) -> ref<DynamicEntitySpec> {
    return null;
  }

  public func AvatarSpec(netId: String) -> ref<DynamicEntitySpec> {
    return null;
  }
}
