module Vantorel.Rp

import Vantorel.Characters.CCStyle

// The chat's fixed values and its channels: the tab each belongs to, its icon, colour and font
// style, and how the client composes a line of it (the server formats nothing). A channel the
// client does not know shows the bare body on the ALL tab only.
public abstract class VantorelChat {
  // Characters of input.
  public static func MaxLength() -> Int32 {
    return 200;
  }

  public static func HistorySize() -> Int32 {
    return 160;
  }

  public static func HudLines() -> Int32 {
    return 10;
  }

  public static func BoxLines() -> Int32 {
    return 13;
  }

  // Seconds of inactivity before the HUD log fades, and of the fading.
  public static func FadeDelay() -> Float {
    return 15.0;
  }

  public static func FadeTime() -> Float {
    return 1.5;
  }

  public static func BubbleTime() -> Float {
    return 4.0;
  }

  // 0 ALL only, 1 IC, 2 OOC, 3 ADMIN.
  public static func Tab(channel: CName) -> Int32 {
    switch channel {
      case n"say":
      case n"me":
      case n"do":
      case n"try":
      case n"shout":
      case n"whisper":
        return 1;
      case n"ooc":
      case n"gooc":
      case n"pm":
        return 2;
      case n"admin":
        return 3;
      default:
        return 0;
    }
  }

  // A part of the game's map pin icons.
  public static func Icon(channel: CName) -> CName {
    switch channel {
      case n"say":
      case n"shout":
      case n"whisper":
        return n"talk";
      case n"me":
      case n"do":
      case n"try":
        return n"npc";
      case n"pm":
        return n"custom_position";
      case n"admin":
        return n"scan";
      default:
        return n"control_panel";
    }
  }

  public static func Color(channel: CName) -> HDRColor {
    switch channel {
      case n"me":
      case n"try":
        return new HDRColor(0.80, 0.62, 1.15, 1.0);
      case n"do":
        return new HDRColor(0.55, 0.85, 1.05, 1.0);
      case n"shout":
        return new HDRColor(1.15, 0.95, 0.55, 1.0);
      case n"whisper":
        return new HDRColor(0.62, 0.68, 0.74, 1.0);
      case n"ooc":
        return new HDRColor(0.55, 0.55, 0.58, 1.0);
      case n"gooc":
        return CCStyle.Cyan();
      case n"pm":
        return new HDRColor(1.10, 0.62, 0.85, 1.0);
      case n"admin":
        return CCStyle.Red();
      case n"server":
        return CCStyle.Yellow();
      case n"announce":
        return new HDRColor(1.25, 0.45, 0.40, 1.0);
      default:
        return CCStyle.White();
    }
  }

  public static func Style(channel: CName) -> CName {
    switch channel {
      case n"shout":
      case n"announce":
        return n"Semi-Bold";
      case n"whisper":
      case n"ooc":
        return n"Regular";
      default:
        return n"Medium";
    }
  }

  // The visible text of a line; `flags` are the server's words ("ok", "out", "ping").
  public static func Compose(channel: CName, name: String, body: String, flags: String) -> String {
    switch channel {
      case n"say":
        return name + " говорит: " + body;
      case n"me":
        return "* " + name + " " + body;
      case n"do":
        return "* " + body + " (( " + name + " ))";
      case n"try":
        return "* " + name + " " + body + (VantorelChat.HasFlag(flags, "ok") ? "  [УДАЧНО]" : "  [НЕУДАЧНО]");
      case n"shout":
        return name + " кричит: " + body + "!";
      case n"whisper":
        return name + " шепчет: " + body;
      case n"ooc":
        return "(( " + name + ": " + body + " ))";
      case n"gooc":
        return "[OOC] " + name + ": " + body;
      case n"pm":
        return VantorelChat.HasFlag(flags, "out") ? "[ЛС для " + name + "] " + body : "[ЛС от " + name + "] " + body;
      case n"admin":
        return "[A] " + name + ": " + body;
      default:
        return body;
    }
  }

  // The flags are words inside one text.
  public static func HasFlag(flags: String, word: String) -> Bool {
    return StrContains(flags, word);
  }

  public static func Emoticons() -> array<String> {
    return [":)", ":D", ";)", ":(", "^_^", "o_O", "xD", "<3", ":P", "-_-", ">_<", "\\o/"];
  }
}
