module Vantorel.Vehicles

import Vantorel.World.VantorelNumbers

// The dealer page's fields checked before they become commands: a field that could carry more
// than its own value into a server line is dropped.
public abstract class VantorelDealerChecks {
  // Empty for the factory colour, else one of the ten.
  public static func IsColorChoice(color: String) -> Bool {
    return StrLen(color) == 0 || VantorelCarPaint.IsColor(color);
  }

  public static func IsPurse(purse: String) -> Bool {
    return Equals(purse, "cash") || Equals(purse, "bank");
  }

  // A turn in degrees within ±360; false for a text that is no finite number.
  public static func Degrees(text: String, out degrees: Float) -> Bool {
    if !VantorelNumbers.IsNumber(text) {
      return false;
    }
    let value = StringToFloat(text);
    if !VantorelNumbers.IsFinite(value) {
      return false;
    }
    degrees = ClampF(value, -360.0, 360.0);
    return true;
  }
}
