module Vantorel.Network.Managers

// The test bench as a missing feature answers, for the benchmarks that measure the systems it
// stands on without it.
public class VantorelTestBench extends ScriptableSystem {
  // The item record the double holds instead of the player's own; "" for the player's.
  public let hold: String;

  public static func Get(game: GameInstance) -> ref<VantorelTestBench> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelTestBench") as VantorelTestBench;
  }

  // The bench has the double crouch as if the player did.
  public static func Crouch(game: GameInstance) -> Bool {
    return false;
  }

  public func OnCommand(text: String) {}

  public func OnFrame(dt: Float) {}
}
