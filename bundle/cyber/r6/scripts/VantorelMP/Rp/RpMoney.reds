module Vantorel.Rp

// Money as the server writes it for people: "12 500", "€$ 300", "-5 000".
public abstract class VantorelRpMoney {
  // The digits 0 to 9 of the text as one number, negative when a "-" stands before the first
  // digit (a bank debt). A number too large for Int64 stays at the largest.
  public static func Parse(text: String) -> Int64 {
    let value: Int64 = 0;
    let negative = false;
    let digits = 0;
    let count = StrLen(text);
    let i = 0;
    while i < count {
      let digit = StrFindFirst("0123456789", StrMid(text, i, 1));
      if digit < 0 {
        negative = negative || (digits == 0 && StrMid(text, i, 1) == "-");
      } else {
        if value > 922337203685477579 {
          value = 9223372036854775807;
        } else {
          value = value * 10 + Cast<Int64>(digit);
        }
        digits += 1;
      }
      i += 1;
    }
    return negative ? -value : value;
  }
}
