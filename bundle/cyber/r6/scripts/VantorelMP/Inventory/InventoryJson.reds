module Vantorel.Inventory

import Vantorel.WebUI.VantorelJson
import VantorelHUD.VantorelAmount

// The inventory page's data: the player's stacks and weights, the open container, and the
// object that opens the page.
public abstract class VantorelInventoryJson {
  // Page texts are one line: line breaks and tabs become blanks.
  public static func Text(text: String) -> String {
    let flat = StrReplaceAll(text, "\n", " ");
    flat = StrReplaceAll(flat, "\r", " ");
    flat = StrReplaceAll(flat, "\t", " ");
    return VantorelJson.Quote(flat);
  }

  public static func Kg(value: Float) -> String {
    return FloatToStringPrec(value, 2);
  }

  public static func Flag(on: Bool) -> String {
    return on ? "true" : "false";
  }

  // The state part's keys without the braces.
  public static func StateFields(system: ref<VantorelServerInventory>) -> String {
    let quick = "";
    let i = 0;
    while i < 5 {
      let uid = i < ArraySize(system.quick) ? system.quick[i] : 0;
      quick += (i > 0 ? "," : "") + IntToString(uid);
      i += 1;
    }
    return "\"pockets\":{\"kg\":" + VantorelInventoryJson.Kg(system.pocketsKg) + ",\"max\":" + VantorelInventoryJson.Kg(system.pocketsMax) + "}"
      + ",\"backpack\":{\"kg\":" + VantorelInventoryJson.Kg(system.backpackKg) + ",\"max\":" + VantorelInventoryJson.Kg(system.backpackMax) + "}"
      + ",\"totalKg\":" + VantorelInventoryJson.Kg(system.totalKg) + ",\"carryKg\":" + VantorelInventoryJson.Kg(system.carryKg)
      + ",\"quick\":[" + quick + "],\"items\":" + VantorelInventoryJson.Items(system.uiItems, false);
  }

  public static func State(system: ref<VantorelServerInventory>) -> String {
    return "{" + VantorelInventoryJson.StateFields(system) + "}";
  }

  public static func Cont(system: ref<VantorelServerInventory>) -> String {
    return "{\"cont\":{\"kind\":" + VantorelInventoryJson.Text(system.contKind) + ",\"title\":" + VantorelInventoryJson.Text(system.contTitle)
      + ",\"kg\":" + VantorelInventoryJson.Kg(system.contKg) + ",\"max\":" + VantorelInventoryJson.Kg(system.contMax)
      + ",\"ro\":" + VantorelInventoryJson.Flag(system.contReadOnly) + ",\"items\":" + VantorelInventoryJson.Items(system.contItems, true) + "}}";
  }

  // The page's first data: the tab, the cash, who the player is, whether the game's screen hosts
  // the page, the state and a container still being searched for.
  public static func Opening(system: ref<VantorelServerInventory>, tab: String, who: array<String>, preview: Bool) -> String {
    let names = "";
    for line in who {
      names += (StrLen(names) > 0 ? "," : "") + VantorelInventoryJson.Text(line);
    }
    let cash = StrReplaceAll(VantorelAmount(system.GetCash()), " ", "");
    return "{\"tab\":" + VantorelInventoryJson.Text(tab) + ",\"cash\":" + cash + ",\"who\":[" + names + "]"
      + ",\"preview\":" + VantorelInventoryJson.Flag(preview) + "," + VantorelInventoryJson.StateFields(system)
      + ",\"cont\":{\"kind\":\"none\",\"title\":\"Поиск...\",\"kg\":0,\"max\":0,\"ro\":true,\"items\":[]}}";
  }

  public static func Items(items: array<ref<VantorelUiItem>>, inContainer: Bool) -> String {
    let out = "";
    for item in items {
      out += (StrLen(out) > 0 ? "," : "") + VantorelInventoryJson.Item(item, inContainer);
    }
    return "[" + out + "]";
  }

  public static func Item(item: ref<VantorelUiItem>, inContainer: Bool) -> String {
    let record = TDBID.Create(item.tdb);
    let type = NameToString(TweakDBInterface.GetItemTypeName(record));
    return "{\"uid\":" + IntToString(item.uid) + ",\"id\":" + VantorelInventoryJson.Text(item.tdb)
      + ",\"name\":" + VantorelInventoryJson.Text(item.tdb) + ",\"qty\":" + IntToString(item.qty)
      + ",\"kg\":" + VantorelInventoryJson.Kg(item.kg) + ",\"q\":\"Common\""
      + ",\"type\":" + VantorelInventoryJson.Text(Equals(type, "None") ? "" : type)
      + ",\"cat\":\"" + VantorelInventoryJson.Category(item.tdb) + "\""
      + ",\"area\":" + VantorelInventoryJson.Text(VantorelScreenAreaName(record))
      + ",\"backpack\":" + VantorelInventoryJson.Flag(StrContains(item.tdb, "Backpack"))
      + ",\"section\":" + VantorelInventoryJson.Text(inContainer ? "cont" : item.section)
      + ",\"pos\":" + IntToString(item.pos) + ",\"slot\":" + VantorelInventoryJson.Text(item.slot) + ",\"desc\":\"\"}";
  }

  // The page's category of the item: its icon, its card's actions and where it may go.
  public static func Category(tdb: String) -> String {
    if StrBeginsWith(tdb, "Ammo.") {
      return "ammo";
    }
    let record = TDBID.Create(tdb);
    let category = NameToString(TweakDBInterface.GetItemCategoryName(record));
    let type = NameToString(TweakDBInterface.GetItemTypeName(record));
    if Equals(category, "Weapon") {
      for word in ["Knife", "Blade", "Katana", "Machete", "Hammer", "Club", "Axe", "Chainsword", "Fists"] {
        if StrContains(type, word) {
          return "melee";
        }
      }
      return "weapon";
    }
    if Equals(category, "Clothing") {
      return "clothing";
    }
    if Equals(category, "Cyberware") || StrBeginsWith(type, "Cyb_") || TweakDBInterface.ItemRecordHasTag(record, n"Cyberware") {
      return "cyber";
    }
    if Equals(category, "Consumable") {
      if StrContains(type, "Inhaler") {
        return "med";
      }
      if StrContains(type, "Injector") {
        return "inject";
      }
      let action = VantorelScreenUseAction(record);
      if Equals(action, n"Drink") {
        return "drink";
      }
      return Equals(action, n"Eat") ? "food" : "med";
    }
    return "junk";
  }
}
