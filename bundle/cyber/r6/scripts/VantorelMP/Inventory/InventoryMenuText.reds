module Vantorel.Inventory

// Texts of the ink menu: cuts by bytes that never split a character, and numbers as the menu
// shows them.
public abstract class VantorelMenuText {
  // U+0400 to U+043F: each is 0xD0 and one of the 64 continuation bytes 0x80 to 0xBF, in order.
  private static func Tails() -> String {
    return "ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп";
  }

  // Whether the byte at the index continues a character begun before it.
  public static func IsTailByte(text: String, index: Int32) -> Bool {
    let at = StrFindFirst(VantorelMenuText.Tails(), StrMid(text, index, 1));
    return at >= 0 && at % 2 == 1;
  }

  // At most that many bytes, stepped back to the start of a character.
  public static func Bytes(text: String, max: Int32) -> String {
    if StrLen(text) <= max {
      return text;
    }
    let cut = max;
    while cut > 0 && VantorelMenuText.IsTailByte(text, cut) {
      cut -= 1;
    }
    return StrLeft(text, cut);
  }

  // A text longer than the bytes is cut at its last space within them and ends with "…".
  public static func Words(text: String, max: Int32) -> String {
    if StrLen(text) <= max {
      return text;
    }
    let cut = VantorelMenuText.Bytes(text, max);
    let space = StrLen(cut) - 1;
    while space > 0 && !Equals(StrMid(cut, space, 1), " ") {
      space -= 1;
    }
    if space > 0 {
      cut = StrLeft(cut, space);
    }
    return cut + "…";
  }

  // Digits grouped in threes by spaces: "1 250 000".
  public static func Grouped(value: Int32) -> String {
    let digits = IntToString(Abs(value));
    let grouped = "";
    let count = 0;
    let i = StrLen(digits) - 1;
    while i >= 0 {
      if count > 0 && count % 3 == 0 {
        grouped = " " + grouped;
      }
      grouped = StrMid(digits, i, 1) + grouped;
      count += 1;
      i -= 1;
    }
    return value < 0 ? "-" + grouped : grouped;
  }

  // Weights with one decimal.
  public static func Kg(value: Float) -> String {
    return FloatToStringPrec(value, 1);
  }
}
