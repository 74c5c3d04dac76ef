module Vantorel.Network.Managers

// The heads of remote copies follow their owners' aim. The feature itself is still to come: until
// then this answers what a missing feature answers.
public class VantorelRemoteAim extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRemoteAim> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteAim") as VantorelRemoteAim;
  }

  public func Apply(puppet: ref<ScriptedPuppet>, pitch: Float, yaw: Float) {}

  public func OnFrame(dt: Float) {}
}
