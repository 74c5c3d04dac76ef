module Vantorel.Phone

// The optics hub's entry points for other modules. The feature itself is still to come: until
// then its calls do nothing.
public abstract class VantorelPhone {
  // The server's balance, on every money update.
  public static func SetBalance(cash: Int64, bank: Int64) {}

  // The server's walking style changed: the hub refreshes its own walk setting.
  public static func OnWalkStyle(game: GameInstance) {}
}
