module Vantorel.Inventory

// The inventory the server owns, and its web screens. The feature itself is still to come: until
// then this answers what a missing feature answers.
public class VantorelServerInventory extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelServerInventory> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Inventory.VantorelServerInventory") as VantorelServerInventory;
  }

  public func OnPacket(line: String) {}

  // Opens the own inventory screen.
  public func OpenMenu() {}

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
