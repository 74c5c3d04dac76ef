module Vantorel.Rp

// The shaping of what the player types into the one line the server reads as a slash command.
// "|" and "~" separate the fields and records of the text protocol, so typed text never keeps
// them.
public abstract class VantorelRpCommandLine {
  // A command line: separators dropped, line breaks made blanks, plain talk made "/say".
  public static func Command(text: String) -> String {
    let line = StrReplaceAll(StrReplaceAll(text, "~", ""), "|", "");
    if StrLen(line) == 0 {
      return "";
    }
    line = StrReplaceAll(StrReplaceAll(StrReplaceAll(line, "\r\n", " "), "\n", " "), "\r", " ");
    return VantorelRpCommandLine.Slashed(line);
  }

  // What the chat input sends: a "|" the player typed stays readable as "/"; a reply names the
  // answered line's id.
  public static func Chat(text: String, replyId: Int32) -> String {
    let line = StrReplaceAll(StrReplaceAll(text, "~", ""), "|", "/");
    if StrLen(line) == 0 {
      return "";
    }
    line = VantorelRpCommandLine.Slashed(line);
    if replyId > 0 {
      line = "/r " + IntToString(replyId) + " " + line;
    }
    return line;
  }

  // The commands that create a point the server stores with the player's facing.
  public static func TakesYaw(line: String) -> Bool {
    return StrBeginsWith(line, "/addfloor ") || StrBeginsWith(line, "/addhouse ") || StrBeginsWith(line, "/sethouse ");
  }

  public static func WithYaw(line: String, yaw: Float) -> String {
    return line + " @yaw=" + FloatToStringPrec(yaw, 1);
  }

  private static func Slashed(line: String) -> String {
    if StrBeginsWith(line, "/") {
      return line;
    }
    return "/say " + line;
  }
}
