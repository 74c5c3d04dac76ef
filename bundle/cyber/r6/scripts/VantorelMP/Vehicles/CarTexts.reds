module Vantorel.Vehicles

// The texts shared by the car screens.
public abstract class VantorelCarTexts {
  // The record without its "Vehicle.v_" head and "_player" tail, for a model nothing names.
  public static func BareRecord(record: String) -> String {
    let text = StrReplace(record, "Vehicle.v_", "");
    return StrReplace(text, "_player", "");
  }
}
