module Vantorel.Network.Managers

// The remote acts as a missing feature answers.
public class VantorelRemoteActs extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRemoteActs> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteActs") as VantorelRemoteActs;
  }

  public func WatchLocal() {}

  public func Reset(puppet: ref<ScriptedPuppet>) {}

  public func IsSwinging(puppet: ref<ScriptedPuppet>) -> Bool {
    return false;
  }
}
