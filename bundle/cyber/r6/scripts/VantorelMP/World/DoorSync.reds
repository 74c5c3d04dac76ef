module Vantorel.World

// The world's doors, the same for every player. The feature itself is still to come: until then
// this answers what a missing feature answers.
public class VantorelDoorSync extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelDoorSync> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelDoorSync") as VantorelDoorSync;
  }

  // A door's state from the server: the door's key and whether it is open.
  public func OnPacket(key: String, open: Bool) {}

  public func OnPacket2(key: String, open: Bool) {}
}
