module Vantorel.WebUI

// Texts for the pages' JSON. Every page text goes through `Quote`, so that no outside text can
// break the page's parse.
public abstract class VantorelJson {
  // The text in quotes: backslash, quote and newline escaped, carriage return and tab a space,
  // the other control characters as \u00XX.
  public static func Quote(text: String) -> String {
    return VantorelJson.QuoteChecked(text, VantorelJson.HasControls(text));
  }

  // A JSON array of the texts.
  public static func List(texts: array<String>) -> String {
    let out = "";
    for text in texts {
      out += (StrLen(out) > 0 ? "," : "") + VantorelJson.Quote(text);
    }
    return "[" + out + "]";
  }

  // Whether the text holds a control character other than tab, newline and carriage return. One
  // check of several texts joined serves each of them, which is cheaper than a check each.
  public static func HasControls(text: String) -> Bool {
    for control in VantorelJson.OtherControls() {
      if StrContains(text, control) {
        return true;
      }
    }
    return false;
  }

  // As `Quote`, with what `HasControls` said of the text, or of texts it was part of.
  public static func QuoteChecked(text: String, controls: Bool) -> String {
    if StrLen(text) == 0 {
      return "\"\"";
    }
    let out = StrReplaceAll(text, "\\", "\\\\");
    out = StrReplaceAll(out, "\"", "\\\"");
    out = StrReplaceAll(out, "\n", "\\n");
    out = StrReplaceAll(out, "\r", " ");
    out = StrReplaceAll(out, "\t", " ");
    if !controls {
      return "\"" + out + "\"";
    }
    let all = VantorelJson.OtherControls();
    let i = 0;
    while i < ArraySize(all) {
      if StrContains(out, all[i]) {
        out = StrReplaceAll(out, all[i], "\\u00" + VantorelJson.Hex(VantorelJson.ControlCode(i)));
      }
      i += 1;
    }
    return "\"" + out + "\"";
  }

  // 1 to 31 without tab (9), newline (10) and carriage return (13), in this order.
  private static func OtherControls() -> array<String> {
    return ["\u{1}", "\u{2}", "\u{3}", "\u{4}", "\u{5}", "\u{6}", "\u{7}", "\u{8}", "\u{b}", "\u{c}", "\u{e}", "\u{f}", "\u{10}", "\u{11}", "\u{12}", "\u{13}", "\u{14}", "\u{15}", "\u{16}", "\u{17}", "\u{18}", "\u{19}", "\u{1a}", "\u{1b}", "\u{1c}", "\u{1d}", "\u{1e}", "\u{1f}"];
  }

  private static func ControlCode(index: Int32) -> Int32 {
    let code = index + 1;
    if code >= 9 {
      code += 2;
    }
    if code >= 13 {
      code += 1;
    }
    return code;
  }

  private static func Hex(code: Int32) -> String {
    let digits = "0123456789abcdef";
    return StrMid(digits, code / 16, 1) + StrMid(digits, code % 16, 1);
  }
}
