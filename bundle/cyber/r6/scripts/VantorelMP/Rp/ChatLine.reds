module Vantorel.Rp

import Vantorel.World.VantorelNumbers

// One chat line as the client shows it, composed from the server's "CHAT|" record or made here
// (server messages, announcements; id 0). Everything in it that came from outside is shown as
// text, never read as markup.
public class VantorelChatLine {
  // The server's line id; 0 for local lines. Lines above 0 can be answered.
  public let id: Int32;
  public let channel: CName;
  // The composed visible text.
  public let text: String;
  public let badge: String;
  // "replyName: replyText"; empty when the line answers nothing.
  public let reply: String;
  // What a reply to this line shows: name + ": " + body.
  public let quote: String;
  // The line names the player.
  public let ping: Bool;
  // Not drawn yet.
  public let fresh: Bool;
  public let name: String;
  public let body: String;
  public let flags: String;
  // The game clock "HH:MM" at arrival.
  public let time: String;

  // "CHAT|id|channel|speakerId|x|y|z|badge|name|bubble|replyName|replyText|flags|body", the
  // fields split on "|" with empty ones kept; fields past the body belong to it (joined back
  // with "/"). The caller checks that all 14 are there.
  public static func FromFields(fields: array<String>) -> ref<VantorelChatLine> {
    let line = new VantorelChatLine();
    line.id = VantorelChatLine.Id(fields[1]);
    line.channel = StringToName(fields[2]);
    line.badge = fields[7];
    line.name = fields[8];
    line.flags = fields[12];
    line.body = VantorelChatLine.Body(fields);
    line.text = VantorelChat.Compose(line.channel, line.name, line.body, line.flags);
    line.quote = line.name + ": " + line.body;
    line.ping = VantorelChat.HasFlag(line.flags, "ping");
    if StrLen(fields[11]) > 0 {
      line.reply = fields[10] + ": " + fields[11];
    }
    return line;
  }

  // A line made on the client: the text as given.
  public static func Local(text: String, channel: CName) -> ref<VantorelChatLine> {
    let line = new VantorelChatLine();
    line.channel = channel;
    line.text = text;
    line.body = text;
    line.quote = text;
    return line;
  }

  public static func FieldCount() -> Int32 {
    return 14;
  }

  // Digits only (with an optional sign); anything else is no line id.
  private static func Id(field: String) -> Int32 {
    if !VantorelNumbers.IsNumber(field) || StrContains(field, ".") {
      return 0;
    }
    return StringToInt(field);
  }

  private static func Body(fields: array<String>) -> String {
    let body = fields[13];
    let i = 14;
    while i < ArraySize(fields) {
      body += "/" + fields[i];
      i += 1;
    }
    return body;
  }
}
