module Vantorel.Phone

// The optics hub's entry points as test probes.
public abstract class VantorelPhone {
  public static func SetBalance(cash: Int64, bank: Int64) {
    Note("phone balance " + IntToString(cash) + " " + IntToString(bank));
  }

  public static func OnWalkStyle(game: GameInstance) {
    Note("phone walk");
  }
}
