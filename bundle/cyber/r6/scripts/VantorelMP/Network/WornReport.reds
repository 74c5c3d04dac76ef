module Vantorel.Network.Managers

// The report of what the local player wears. The feature itself is still to come: until then this
// answers what a missing feature answers.
public class VantorelWornReport extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelWornReport> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelWornReport") as VantorelWornReport;
  }

  public func OnFrame(dt: Float) {}
}
