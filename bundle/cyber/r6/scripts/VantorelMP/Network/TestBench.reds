module Vantorel.Network.Managers

// The test bench that server lines drive. The feature itself is still to come: until then this
// answers what a missing feature answers.
public class VantorelTestBench extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelTestBench> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelTestBench") as VantorelTestBench;
  }

  public func OnCommand(text: String) {}

  public func OnFrame(dt: Float) {}
}
