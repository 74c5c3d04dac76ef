module Vantorel.Network.Managers

// The copies' aim as a missing feature answers.
public class VantorelRemoteAim extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRemoteAim> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteAim") as VantorelRemoteAim;
  }

  public func Apply(puppet: ref<ScriptedPuppet>, pitch: Float, yaw: Float) {}

  public func OnFrame(dt: Float) {}
}
