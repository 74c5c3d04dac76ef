module Vantorel.Jobs

import Vantorel.WebUI.VantorelJson
import Vantorel.World.VantorelNumbers

// The page menus' side: what a page may send, and the JSON the pages get.
public abstract class VantorelJobsWeb {
  // A page command is sent only when its first word is one of the menus' own commands.
  public static func Allowed(command: String) -> Bool {
    let head = StrSplit(command, " ")[0];
    return ArrayContains(VantorelJobsWeb.PageCommands(), head);
  }

  private static func PageCommands() -> array<String> {
    return ["/cuff", "/uncuff", "/drag", "/frisk", "/clear", "/heal", "/revive", "/showid", "/introduce", "/fine", "/wanted", "/jail",
      "/pay", "/mdt_wanted", "/mdt_calls", "/mdt_fines", "/mdt_find", "/fac_roster", "/fac_rank", "/fac_kick", "/setsalary", "/stash",
      "/stash_take", "/stash_put", "/fdeposit", "/fwithdraw", "/accept_call", "/close_call"];
  }

  // A terminal's call record "id|kind|caller|text|age|by|mine|x|y|z"; null unless the id is a
  // whole number and the coordinates are finite numbers.
  public static func MarkedCall(record: String) -> ref<VantorelMarkedCall> {
    let fields = StrSplit(record, "|");
    if ArraySize(fields) < 10 || !VantorelNumbers.IsNumber(fields[0]) || StrContains(fields[0], ".") {
      return null;
    }
    let i = 7;
    while i < 10 {
      if !VantorelNumbers.IsNumber(fields[i]) || !VantorelNumbers.IsFinite(StringToFloat(fields[i])) {
        return null;
      }
      i += 1;
    }
    let call = new VantorelMarkedCall();
    call.id = StringToInt(fields[0]);
    call.kind = fields[1];
    call.text = fields[2] + ": " + fields[3];
    call.mine = Equals(fields[6], "1");
    call.position = VantorelJobsText.Position(fields, 7);
    return call;
  }

  // The player menu's target, and the asker's faction kind and duty.
  public static func PlayerJson(target: ref<VantorelNearPlayer>, kind: String, duty: Bool) -> String {
    return "{\"id\":" + VantorelJson.Quote(target.publicId) + ",\"name\":" + VantorelJson.Quote(target.name) + ",\"faction\":" + VantorelJson.Quote(target.faction)
      + ",\"wanted\":" + IntToString(target.wanted) + ",\"cuffed\":" + VantorelJobsWeb.Flag(target.cuffed) + ",\"dragged\":" + VantorelJobsWeb.Flag(target.dragged)
      + ",\"dead\":" + VantorelJobsWeb.Flag(target.dead) + ",\"kind\":" + VantorelJson.Quote(kind) + ",\"duty\":" + VantorelJobsWeb.Flag(duty) + "}";
  }

  // "FRISK|name~item|qty~…" as {"items":[[id, name, qty], …]}.
  public static func FriskJson(text: String) -> String {
    let items = "";
    for record in VantorelJobsText.Records(text) {
      let fields = StrSplit(record, "|");
      if ArraySize(fields) >= 2 {
        let qty = VantorelJobsText.Whole(fields, 1, 0);
        items += (StrLen(items) > 0 ? "," : "") + "[" + VantorelJson.Quote(fields[0]) + "," + VantorelJson.Quote(VantorelMenuText.ItemName(fields[0])) + "," + IntToString(qty) + "]";
      }
    }
    return "{\"items\":[" + items + "]}";
  }

  // A terminal text as it came, with the names of a stash's items.
  public static func DataJson(text: String) -> String {
    let names = "";
    let named: array<String>;
    if StrBeginsWith(text, "STASH|") {
      for record in VantorelJobsText.Records(text) {
        let fields = StrSplit(record, "|");
        if ArraySize(fields) >= 4 && VantorelJobsWeb.IsItemRecord(fields[0]) && !ArrayContains(named, fields[2]) {
          ArrayPush(named, fields[2]);
          names += (StrLen(names) > 0 ? "," : "") + VantorelJson.Quote(fields[2]) + ":" + VantorelJson.Quote(VantorelMenuText.ItemName(fields[2]));
        }
      }
    }
    return "{\"raw\":" + VantorelJson.Quote(text) + ",\"names\":{" + names + "}}";
  }

  // The stash's own items ("S") and the player's ("P").
  private static func IsItemRecord(tag: String) -> Bool {
    switch tag {
      case "S":
      case "P":
        return true;
    }
    return false;
  }

  private static func Flag(on: Bool) -> String {
    return on ? "true" : "false";
  }
}

// A call the terminal put on the map.
public class VantorelMarkedCall {
  public let id: Int32;
  public let kind: String;
  public let text: String;
  public let mine: Bool;
  public let position: Vector4;
}
