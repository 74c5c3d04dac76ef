module Vantorel.Jobs

// What the faction menus do to typed texts and server records before they use them.
public abstract class VantorelMenuText {
  // Amounts and numbers go to the server without blanks: "10 000" is 10000.
  public static func NoBlanks(text: String) -> String {
    return StrReplaceAll(StrReplaceAll(text, " ", ""), "\t", "");
  }

  public static func Trim(text: String) -> String {
    let start = 0;
    let end = StrLen(text);
    while start < end && VantorelMenuText.IsBlank(StrMid(text, start, 1)) {
      start += 1;
    }
    while end > start && VantorelMenuText.IsBlank(StrMid(text, end - 1, 1)) {
      end -= 1;
    }
    return StrMid(text, start, end - start);
  }

  // The records of a server text after its head: split at "~", empty ones dropped.
  public static func Records(text: String) -> array<String> {
    let records: array<String>;
    let parts = StrSplit(text, "~");
    let i = 1;
    while i < ArraySize(parts) {
      if StrLen(parts[i]) > 0 {
        ArrayPush(records, parts[i]);
      }
      i += 1;
    }
    return records;
  }

  // The text before the first "~".
  public static func Head(text: String) -> String {
    return StrSplit(text, "~")[0];
  }

  // The localized name of an item record, or its id when it has none.
  public static func ItemName(id: String) -> String {
    let name = TweakDBInterface.GetItemDisplayName(TDBID.Create(id));
    return StrLen(name) > 0 ? name : id;
  }

  private static func IsBlank(c: String) -> Bool {
    return Equals(c, " ") || Equals(c, "\t");
  }
}
