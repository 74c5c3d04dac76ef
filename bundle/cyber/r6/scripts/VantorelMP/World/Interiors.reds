module Vantorel.World

// Open interiors and the admin floor teleport. The feature itself is still to come: until then
// the floor teleport answers nothing.
public abstract class VantorelInteriors {
  // "/tpfloor N [h]": the answer shown to the admin as a server message.
  public static func TpFloor(game: GameInstance, line: String) -> String {
    return "";
  }
}
