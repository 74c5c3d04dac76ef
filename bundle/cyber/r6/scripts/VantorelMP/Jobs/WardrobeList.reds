module Vantorel.Jobs

import Vantorel.WebUI.VantorelJson

// One wardrobe item of the server's list. `st` is what the page shows: the server's 0 available,
// 1 worn, 2 locked by rank, and the client's 3 being put on, 4 failed.
public class VantorelWardrobeItem {
  public let id: String;
  public let name: String;
  public let slot: String;
  public let area: String;
  public let min: Int32;
  public let minName: String;
  public let st: Int32;
  // The server says the player wears it.
  public let issued: Bool;
}

public class VantorelWardrobeSet {
  public let name: String;
  public let count: Int32;
}

// The server's "FWARD|" list: its head, items, saved outfits and the last shift's outfit, and the
// page's JSON of it.
public class VantorelWardrobeList {
  public let open: Bool;
  public let fid: String;
  public let faction: String;
  public let rank: String;
  public let rankN: Int32;
  public let locker: Bool;
  public let gov: Bool;
  public let ok: Bool;
  public let msg: String;
  public let items: array<ref<VantorelWardrobeItem>>;
  public let sets: array<ref<VantorelWardrobeSet>>;
  public let last: Int32;
  // Whether the server's texts hold control characters, checked once for all of them.
  private let controls: Bool;

  // Null for a head of fewer than 10 fields; records too short are skipped.
  public static func Parse(text: String) -> ref<VantorelWardrobeList> {
    let records = StrSplit(text, "~");
    let head = StrSplit(records[0], "|");
    if ArraySize(head) < 10 {
      return null;
    }
    let list = new VantorelWardrobeList();
    list.controls = VantorelJson.HasControls(text);
    list.open = Equals(head[1], "1");
    list.fid = head[2];
    list.faction = head[3];
    list.rank = head[4];
    list.rankN = StringToInt(head[5]);
    list.locker = Equals(head[6], "1");
    list.gov = Equals(head[7], "1");
    list.ok = Equals(head[8], "1");
    list.msg = Equals(head[9], "-") ? "" : head[9];
    let i = 1;
    while i < ArraySize(records) {
      list.AddRecord(StrSplit(records[i], "|"));
      i += 1;
    }
    return list;
  }

  private func AddRecord(fields: array<String>) {
    let kind = fields[0];
    if Equals(kind, "I") && ArraySize(fields) >= 6 {
      ArrayPush(this.items, VantorelWardrobeList.Item(fields));
    } else if Equals(kind, "S") && ArraySize(fields) >= 3 {
      let saved = new VantorelWardrobeSet();
      saved.name = fields[1];
      saved.count = StringToInt(fields[2]);
      ArrayPush(this.sets, saved);
    } else if Equals(kind, "L") && ArraySize(fields) >= 2 {
      this.last = StringToInt(fields[1]);
    }
  }

  private static func Item(fields: array<String>) -> ref<VantorelWardrobeItem> {
    let item = new VantorelWardrobeItem();
    item.id = fields[1];
    item.slot = fields[2];
    let colon = StrFindFirst(item.slot, ":");
    item.area = colon < 0 ? item.slot : StrLeft(item.slot, colon);
    item.min = StringToInt(fields[3]);
    item.minName = fields[4];
    item.st = StringToInt(fields[5]);
    item.issued = item.st == 1;
    item.name = VantorelMenuText.ItemName(item.id);
    return item;
  }

  // Issued items show as worn while the player wears them, else as being put on; `lastCheck` marks
  // those still missing as failed and says so in the message. True while any is being put on.
  public func Mark(game: GameInstance, lastCheck: Bool) -> Bool {
    let pending = false;
    let failed = "";
    for item in this.items {
      if !item.issued {
        continue;
      }
      if VantorelWardrobeWorn.Wears(game, item.id) {
        item.st = 1;
      } else if lastCheck {
        item.st = 4;
        failed += (StrLen(failed) > 0 ? ", " : "") + item.name;
      } else {
        item.st = 3;
        pending = true;
      }
    }
    if StrLen(failed) > 0 {
      this.ok = false;
      this.msg = "Выдано, но на персонаже не появилось: " + failed;
    }
    return pending;
  }

  public func Json() -> String {
    let items = "";
    for item in this.items {
      items += (StrLen(items) > 0 ? "," : "") + this.ItemJson(item);
    }
    let sets = "";
    for saved in this.sets {
      sets += (StrLen(sets) > 0 ? "," : "") + "{\"name\":" + this.Text(saved.name) + ",\"n\":" + IntToString(saved.count) + "}";
    }
    return "{\"fid\":" + this.Text(this.fid) + ",\"faction\":" + this.Text(this.faction) + ",\"rank\":" + this.Text(this.rank)
      + ",\"rankN\":" + IntToString(this.rankN) + ",\"locker\":" + VantorelWardrobeList.Flag(this.locker)
      + ",\"gov\":" + VantorelWardrobeList.Flag(this.gov) + ",\"ok\":" + VantorelWardrobeList.Flag(this.ok)
      + ",\"msg\":" + VantorelJson.Quote(this.msg) + ",\"items\":[" + items + "],\"sets\":[" + sets + "]"
      + ",\"last\":" + IntToString(this.last) + "}";
  }

  private func ItemJson(item: ref<VantorelWardrobeItem>) -> String {
    return "{\"id\":" + this.Text(item.id) + ",\"name\":" + VantorelJson.Quote(item.name) + ",\"slot\":" + this.Text(item.slot)
      + ",\"area\":" + this.Text(item.area) + ",\"min\":" + IntToString(item.min) + ",\"minName\":" + this.Text(item.minName)
      + ",\"st\":" + IntToString(item.st) + "}";
  }

  // A text of the server's list.
  private func Text(text: String) -> String {
    return VantorelJson.QuoteChecked(text, this.controls);
  }

  private static func Flag(on: Bool) -> String {
    return on ? "true" : "false";
  }
}
