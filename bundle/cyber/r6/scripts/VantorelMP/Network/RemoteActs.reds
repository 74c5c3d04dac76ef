module Vantorel.Network.Managers

// Remote players' actions (aiming, reloads, melee swings) on their copies. The feature itself is
// still to come: until then this answers what a missing feature answers.
public class VantorelRemoteActs extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRemoteActs> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteActs") as VantorelRemoteActs;
  }

  // Watches the local player's own actions once a frame.
  public func WatchLocal() {}

  public func IsSwinging(puppet: ref<ScriptedPuppet>) -> Bool {
    return false;
  }

  // A remote player's action (the kind the server names) on its loaded copy.
  public func Apply(net: ref<NetworkGameSystem>, puppet: ref<ScriptedPuppet>, kind: String) {}
}
