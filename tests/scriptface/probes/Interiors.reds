module Vantorel.World

// The floor teleport seam as a test probe.
public abstract class VantorelInteriors {
  public static func TpFloor(game: GameInstance, line: String) -> String {
    Note("tpfloor " + line);
    return "Телепорт на x=1.0 y=2.0 z=3.0";
  }
}
