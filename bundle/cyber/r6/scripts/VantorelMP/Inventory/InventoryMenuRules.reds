module Vantorel.Inventory

// Where a stack may go in the ink menu, and the one request a placement sends: the same targets
// as the web inventory's. Zones: "pockets", "backpack", "cont", "body" (worn slots by key) and
// "quick" (slots 0 to 4, shown as 1 to 5).
public abstract class VantorelInventoryRules {
  public static func Category(tdb: String) -> CName {
    return TweakDBInterface.GetItemCategoryName(TDBID.Create(tdb));
  }

  public static func IsWeapon(tdb: String) -> Bool {
    return Equals(VantorelInventoryRules.Category(tdb), n"Weapon");
  }

  public static func IsClothing(tdb: String) -> Bool {
    return Equals(VantorelInventoryRules.Category(tdb), n"Clothing");
  }

  public static func IsConsumable(tdb: String) -> Bool {
    return Equals(VantorelInventoryRules.Category(tdb), n"Consumable");
  }

  public static func IsBackpack(tdb: String) -> Bool {
    return StrContains(tdb, "Backpack");
  }

  // The worn key of the item's own area ("Head:0"); "" for an area the screens do not wear.
  public static func AreaKey(tdb: String) -> String {
    let area = TweakDBInterface.GetItemEquipArea(TDBID.Create(tdb));
    switch area {
      case gamedataEquipmentArea.Head: return "Head:0";
      case gamedataEquipmentArea.Face: return "Face:0";
      case gamedataEquipmentArea.OuterChest: return "OuterChest:0";
      case gamedataEquipmentArea.InnerChest: return "InnerChest:0";
      case gamedataEquipmentArea.Legs: return "Legs:0";
      case gamedataEquipmentArea.Feet: return "Feet:0";
      case gamedataEquipmentArea.Outfit: return "Outfit:0";
      default: return "";
    }
  }

  // Quick slots 4 and 5 hold consumables; leaving them only clears them.
  public static func IsConsumableSlot(zone: String, index: Int32) -> Bool {
    return Equals(zone, "quick") && index >= 3;
  }

  // Why the stack may not go to the target; "" when it may.
  public static func Refusal(system: ref<VantorelServerInventory>, item: ref<VantorelUiItem>, fromZone: String, fromIndex: Int32,
    zone: String, index: Int32, key: String) -> String {
    if VantorelInventoryRules.IsConsumableSlot(fromZone, fromIndex) && !Equals(zone, "quick") {
      return "";
    }
    if Equals(zone, "pockets") || Equals(zone, "backpack") {
      return VantorelInventoryRules.BagRefusal(system, item, zone);
    }
    if Equals(fromZone, "cont") {
      return "Сначала переложите в инвентарь";
    }
    if Equals(zone, "cont") {
      return VantorelInventoryRules.ContainerRefusal(system, item);
    }
    if Equals(zone, "body") {
      return VantorelInventoryRules.Wears(item.tdb, key) ? "" : "Сюда этот предмет не надеть";
    }
    if index < 3 {
      return VantorelInventoryRules.IsWeapon(item.tdb) ? "" : "Слоты 1-3 для оружия";
    }
    return VantorelInventoryRules.IsConsumable(item.tdb) ? "" : "Слоты 4 и 5 для расходников";
  }

  private static func BagRefusal(system: ref<VantorelServerInventory>, item: ref<VantorelUiItem>, zone: String) -> String {
    let pockets = Equals(zone, "pockets");
    if !pockets && system.backpackMax <= 0.0 {
      return "Нет рюкзака";
    }
    if Equals(item.section, zone) {
      return "";
    }
    let kg = pockets ? system.pocketsKg : system.backpackKg;
    let max = pockets ? system.pocketsMax : system.backpackMax;
    return kg + item.kg <= max + 0.001 ? "" : "Не хватает места по весу";
  }

  private static func ContainerRefusal(system: ref<VantorelServerInventory>, item: ref<VantorelUiItem>) -> String {
    if Equals(system.contKind, "none") || Equals(system.contKind, "") {
      return "Контейнер не открыт";
    }
    if system.contReadOnly || StrBeginsWith(system.contKind, "player") {
      return "Контейнер только для просмотра";
    }
    // A container without a capacity (the ground) takes any weight.
    if system.contMax <= 0.0 {
      return "";
    }
    return system.contKg + item.kg <= system.contMax + 0.001 ? "" : "Не хватает места по весу";
  }

  // No weapons are worn; the backpack slot takes backpacks, the server-only slots clothing, the
  // others the item's own area.
  public static func Wears(tdb: String, key: String) -> Bool {
    if VantorelInventoryRules.IsWeapon(tdb) {
      return false;
    }
    if Equals(key, "Backpack:0") {
      return VantorelInventoryRules.IsBackpack(tdb);
    }
    if Equals(key, "Vest:0") || Equals(key, "Bag:0") || Equals(key, "Accessory:0") {
      return VantorelInventoryRules.IsClothing(tdb);
    }
    return Equals(VantorelInventoryRules.AreaKey(tdb), key);
  }

  // The server's name of the open container: a player's own kind, else the tab it was opened on.
  public static func ContainerKey(system: ref<VantorelServerInventory>, tab: String) -> String {
    return StrBeginsWith(system.contKind, "player") ? system.contKind : tab;
  }

  // The one line a permitted placement sends.
  public static func Request(system: ref<VantorelServerInventory>, tab: String, item: ref<VantorelUiItem>, fromZone: String, fromIndex: Int32,
    zone: String, index: Int32, key: String) -> String {
    let uid = IntToString(item.uid);
    if VantorelInventoryRules.IsConsumableSlot(fromZone, fromIndex) {
      return "INV|QUICK|" + IntToString(fromIndex) + "|0";
    }
    if Equals(zone, "quick") {
      return "INV|QUICK|" + IntToString(index) + "|" + uid;
    }
    if Equals(zone, "body") {
      return "INV|EQUIP|" + uid + "|" + key;
    }
    let from = Equals(fromZone, "cont") ? VantorelInventoryRules.ContainerKey(system, tab) : item.section;
    let to = Equals(zone, "cont") ? VantorelInventoryRules.ContainerKey(system, tab) : zone;
    return "INV|MOVE|" + uid + "|" + from + "|" + to + "|0|" + IntToString(index);
  }
}
