module Vantorel.Phone

// The optics hub's entry points for other modules. The feature itself is still to come: until
// then its calls do nothing.
public abstract class VantorelPhone {
  // The server's balance, on every money update.
  public static func SetBalance(cash: Int64, bank: Int64) {}
}
