module Vantorel.World

// The guard that brings the local player back from below the ground. The feature itself is still
// to come: until then this answers what a missing feature answers.
public class VantorelFallGuard extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelFallGuard> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelFallGuard") as VantorelFallGuard;
  }

  public func OnFrame(dt: Float) {}
}
