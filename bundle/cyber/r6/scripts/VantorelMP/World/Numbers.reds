module Vantorel.World

// Server fields that must be numbers: a field the number readers would turn into 0 is no number.
public abstract class VantorelNumbers {
  // An optional "-", digits, and at most one "." among them.
  public static func IsNumber(text: String) -> Bool {
    let length = StrLen(text);
    let start = StrBeginsWith(text, "-") ? 1 : 0;
    let digits = 0;
    let points = 0;
    let i = start;
    while i < length {
      let c = StrMid(text, i, 1);
      if Equals(c, ".") {
        points += 1;
      } else if StrFindFirst("0123456789", c) >= 0 {
        digits += 1;
      } else {
        return false;
      }
      i += 1;
    }
    return digits > 0 && points <= 1;
  }

  // A field read as a number; 0 for one that is not a finite number ("nan" and "inf" too).
  public static func Finite(field: String) -> Float {
    let value = StringToFloat(field);
    return VantorelNumbers.IsFinite(value) ? value : 0.0;
  }

  // False for "nan" and the infinities, whose difference with themselves is no 0.
  public static func IsFinite(value: Float) -> Bool {
    return value - value == 0.0;
  }
}
