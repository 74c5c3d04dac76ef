module Vantorel.Network.Managers

// The copies' shot sound as a missing feature answers.
public class VantorelCopyShotSound extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelCopyShotSound> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelCopyShotSound") as VantorelCopyShotSound;
  }

  public func Shot(puppet: ref<ScriptedPuppet>, weapon: ref<WeaponObject>) {}
}
