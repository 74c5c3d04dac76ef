module Vantorel.Inventory

import Vantorel.World.VantorelNumbers

// The inventory page's requests become the server's INV lines. Every field is checked first: a
// request with a field outside its set is dropped with a log line, so page data never shapes a
// line of its own making.
public abstract class VantorelInventoryPage {
  public static func Handle(screens: ref<VantorelInventoryScreens>, event: String, payload: String) {
    let fields = StrSplit(payload, "|");
    if Equals(event, "inv:rotate") {
      if ArraySize(fields) >= 1 && VantorelNumbers.IsNumber(fields[0]) {
        screens.RotateFigure(StringToFloat(fields[0]));
      }
      return;
    }
    screens.Log("web " + event + " " + payload);
    let line = "";
    if Equals(event, "inv:close") {
      screens.ClosedByPage();
      return;
    }
    if Equals(event, "inv:classic") {
      screens.SwitchToClassic();
      return;
    }
    if Equals(event, "inv:tab") {
      VantorelInventoryPage.Tab(screens, fields);
      return;
    }
    if Equals(event, "inv:move") {
      VantorelInventoryPage.Move(screens, fields);
      return;
    }
    if Equals(event, "inv:use") {
      if ArraySize(fields) >= 1 && VantorelInventoryPage.Uid(fields[0]) {
        screens.system.UseUid(StringToInt(fields[0]));
        return;
      }
    } else if Equals(event, "inv:equip") {
      VantorelInventoryPage.Equip(screens, fields);
      return;
    } else if Equals(event, "inv:unequip") {
      if ArraySize(fields) >= 1 && VantorelInventoryPage.Uid(fields[0]) {
        line = "INV|UNEQUIP|" + fields[0];
      }
    } else if Equals(event, "inv:quick") {
      if ArraySize(fields) >= 2 && VantorelInventoryPage.QuickIndex(fields[0])
        && (VantorelInventoryPage.Uid(fields[1]) || Equals(fields[1], "0")) {
        line = "INV|QUICK|" + fields[0] + "|" + fields[1];
      }
    } else if Equals(event, "inv:split") {
      if ArraySize(fields) >= 2 && VantorelInventoryPage.Uid(fields[0]) && VantorelInventoryPage.Count(fields[1]) {
        line = "INV|SPLIT|" + fields[0] + "|" + fields[1];
      }
    } else if Equals(event, "inv:give") {
      if ArraySize(fields) >= 2 && VantorelInventoryPage.Uid(fields[0]) && VantorelInventoryPage.Count(fields[1]) {
        line = "INV|GIVE|" + fields[0] + "|" + fields[1] + "|near";
      }
    } else if Equals(event, "inv:drop") {
      VantorelInventoryPage.Drop(screens, fields);
      return;
    }
    VantorelInventoryPage.Send(screens, event, line);
  }

  private static func Send(screens: ref<VantorelInventoryScreens>, event: String, line: String) {
    if StrLen(line) == 0 {
      screens.Log("dropped " + event + ": bad data");
      return;
    }
    screens.system.SendRaw(line);
  }

  private static func Tab(screens: ref<VantorelInventoryScreens>, fields: array<String>) {
    if ArraySize(fields) < 1 || !VantorelInventoryPage.IsTab(fields[0]) {
      VantorelInventoryPage.Send(screens, "inv:tab", "");
      return;
    }
    screens.SetTab(fields[0]);
    screens.system.SendRaw("INV|OPEN|" + VantorelInventoryScreens.ServerTab(fields[0]));
  }

  private static func Move(screens: ref<VantorelInventoryScreens>, fields: array<String>) {
    let ok = ArraySize(fields) >= 5 && VantorelInventoryPage.Uid(fields[0]) && VantorelInventoryPage.IsSection(fields[1])
      && VantorelInventoryPage.IsSection(fields[2]) && VantorelInventoryPage.Count(fields[3]) && VantorelInventoryPage.Position(fields[4]);
    if !ok {
      VantorelInventoryPage.Send(screens, "inv:move", "");
      return;
    }
    let from = VantorelInventoryPage.Container(screens, fields[1]);
    let to = VantorelInventoryPage.Container(screens, fields[2]);
    screens.system.SendRaw("INV|MOVE|" + fields[0] + "|" + from + "|" + to + "|" + fields[3] + "|" + fields[4]);
    if Equals(fields[2], "cont") && Equals(screens.Tab(), "ground") {
      screens.system.SendRaw("INV|OPEN|ground");
    }
  }

  // "cont" names the open container: a player's kind as the server gave it, else the tab.
  private static func Container(screens: ref<VantorelInventoryScreens>, section: String) -> String {
    if !Equals(section, "cont") {
      return section;
    }
    let kind = screens.system.contKind;
    return StrBeginsWith(kind, "player") ? kind : screens.Tab();
  }

  private static func Drop(screens: ref<VantorelInventoryScreens>, fields: array<String>) {
    let ok = ArraySize(fields) >= 3 && VantorelInventoryPage.Uid(fields[0])
      && (Equals(fields[1], "pockets") || Equals(fields[1], "backpack")) && VantorelInventoryPage.Count(fields[2]);
    if !ok {
      VantorelInventoryPage.Send(screens, "inv:drop", "");
      return;
    }
    screens.system.SendRaw("INV|MOVE|" + fields[0] + "|" + fields[1] + "|ground|" + fields[2] + "|-1");
    if Equals(screens.Tab(), "ground") {
      screens.system.SendRaw("INV|OPEN|ground");
    }
  }

  // An empty slot is chosen here: a weapon's first free quick slot of 1 to 3, a backpack's own
  // slot, else the area of the item.
  private static func Equip(screens: ref<VantorelInventoryScreens>, fields: array<String>) {
    if ArraySize(fields) < 1 || !VantorelInventoryPage.Uid(fields[0]) {
      VantorelInventoryPage.Send(screens, "inv:equip", "");
      return;
    }
    let slot = ArraySize(fields) >= 2 ? fields[1] : "";
    if StrLen(slot) > 0 {
      VantorelInventoryPage.Send(screens, "inv:equip", VantorelInventoryPage.IsSlotKey(slot) ? "INV|EQUIP|" + fields[0] + "|" + slot : "");
      return;
    }
    let item = screens.system.FindUi(StringToInt(fields[0]));
    if !IsDefined(item) {
      VantorelInventoryPage.Send(screens, "inv:equip", "");
      return;
    }
    slot = VantorelInventoryPage.ChooseSlot(screens.system, item);
    if StrLen(slot) == 0 {
      screens.ShowMessage("Этот предмет нельзя надеть");
      return;
    }
    screens.system.SendRaw("INV|EQUIP|" + fields[0] + "|" + slot);
  }

  public static func ChooseSlot(system: ref<VantorelServerInventory>, item: ref<VantorelUiItem>) -> String {
    let record = TDBID.Create(item.tdb);
    if Equals(TweakDBInterface.GetItemCategoryName(record), n"Weapon") {
      let i = 0;
      while i < 3 {
        if i >= ArraySize(system.quick) || system.quick[i] == 0 {
          return "Weapon:" + IntToString(i);
        }
        i += 1;
      }
      return "Weapon:0";
    }
    if StrContains(item.tdb, "Backpack") {
      return "Backpack:0";
    }
    let area = VantorelScreenAreaName(record);
    return StrLen(area) > 0 ? area + ":0" : "";
  }

  // Plain digits, no sign, at most nine of them.
  public static func Digits(text: String) -> Bool {
    let length = StrLen(text);
    if length == 0 || length > 9 {
      return false;
    }
    let i = 0;
    while i < length {
      if StrFindFirst("0123456789", StrMid(text, i, 1)) < 0 {
        return false;
      }
      i += 1;
    }
    return true;
  }

  private static func Uid(text: String) -> Bool {
    return VantorelInventoryPage.Digits(text) && StringToInt(text) > 0;
  }

  private static func Count(text: String) -> Bool {
    return VantorelInventoryPage.Digits(text);
  }

  private static func Position(text: String) -> Bool {
    return Equals(text, "-1") || VantorelInventoryPage.Digits(text);
  }

  private static func QuickIndex(text: String) -> Bool {
    return VantorelInventoryPage.Digits(text) && StringToInt(text) <= 4;
  }

  private static func IsTab(text: String) -> Bool {
    return Equals(text, "ground") || Equals(text, "trunk") || Equals(text, "stash") || Equals(text, "player");
  }

  private static func IsSection(text: String) -> Bool {
    return Equals(text, "pockets") || Equals(text, "backpack") || Equals(text, "equip") || Equals(text, "cont");
  }

  public static func IsSlotKey(text: String) -> Bool {
    for key in ["Weapon:0", "Weapon:1", "Weapon:2", "Head:0", "Face:0", "OuterChest:0", "InnerChest:0", "Legs:0", "Feet:0",
                "Outfit:0", "Vest:0", "Backpack:0", "Bag:0", "Accessory:0"] {
      if Equals(text, key) {
        return true;
      }
    }
    return false;
  }
}
