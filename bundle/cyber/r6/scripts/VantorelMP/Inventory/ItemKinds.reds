module Vantorel.Inventory

// What kind of item the game holds: whether the server owns it, its equipment area and key, and
// how it is used.

// The arm cyberware that takes the place of the hands.
@addMethod(VantorelServerInventory)
public func IsCyberArm(id: ItemID) -> Bool {
  let type = TweakDBInterface.GetItemTypeName(ItemID.GetTDBID(id));
  return Equals(type, n"Cyb_Launcher") || Equals(type, n"Cyb_MantisBlades") || Equals(type, n"Cyb_NanoWires")
    || Equals(type, n"Cyb_StrongArms");
}

// The name of an area that equipment keys use; "" for any other area.
@addMethod(VantorelServerInventory)
public func AreaName(area: gamedataEquipmentArea) -> String {
  switch area {
    case gamedataEquipmentArea.Weapon: return "Weapon";
    case gamedataEquipmentArea.Head: return "Head";
    case gamedataEquipmentArea.Face: return "Face";
    case gamedataEquipmentArea.OuterChest: return "OuterChest";
    case gamedataEquipmentArea.InnerChest: return "InnerChest";
    case gamedataEquipmentArea.Legs: return "Legs";
    case gamedataEquipmentArea.Feet: return "Feet";
    case gamedataEquipmentArea.Outfit: return "Outfit";
  }
  return "";
}

// The game area of a key's area name; Invalid for the server's own areas ("Vest", "Backpack", ...).
@addMethod(VantorelServerInventory)
public func AreaOf(name: String) -> gamedataEquipmentArea {
  switch name {
    case "Weapon": return gamedataEquipmentArea.Weapon;
    case "Head": return gamedataEquipmentArea.Head;
    case "Face": return gamedataEquipmentArea.Face;
    case "OuterChest": return gamedataEquipmentArea.OuterChest;
    case "InnerChest": return gamedataEquipmentArea.InnerChest;
    case "Legs": return gamedataEquipmentArea.Legs;
    case "Feet": return gamedataEquipmentArea.Feet;
    case "Outfit": return gamedataEquipmentArea.Outfit;
  }
  return gamedataEquipmentArea.Invalid;
}

// "Eat" when the item can be eaten, else "Drink" when it can be drunk, else "Consume".
@addMethod(VantorelServerInventory)
public func UseActionOf(id: ItemID) -> CName {
  let record = ItemID.GetTDBID(id);
  if TweakDBInterface.ItemRecordHasAction(record, n"Eat") {
    return n"Eat";
  }
  if TweakDBInterface.ItemRecordHasAction(record, n"Drink") {
    return n"Drink";
  }
  return n"Consume";
}

// The server owns everything but money, body items and what the game must keep (quest items, the
// fists).
@addMethod(VantorelServerInventory)
public func IsManaged(id: ItemID) -> Bool {
  if Equals(id, MarketSystem.Money()) || VantorelBodyGuard.IsBodyItem(id) {
    return false;
  }
  let record = ItemID.GetTDBID(id);
  if TweakDBInterface.ItemRecordHasTag(record, n"Quest") || TweakDBInterface.ItemRecordHasTag(record, n"UnequipBlocked")
    || TweakDBInterface.ItemRecordHasTag(record, n"Fists") || TweakDBInterface.ItemRecordHasTag(record, n"base_fists") {
    return false;
  }
  if this.IsCyberArm(id) || Equals(TweakDBInterface.GetItemTypeName(record), n"Con_Ammo") {
    return true;
  }
  switch TweakDBInterface.GetItemCategoryName(record) {
    case n"Weapon":
    case n"Clothing":
    case n"Consumable":
    case n"Gadget":
    case n"General":
    case n"WeaponMod":
    case n"Part":
      return true;
  }
  return false;
}

// Three slots for weapons, one for any other area.
public func VantorelSlotCount(area: gamedataEquipmentArea) -> Int32 {
  return Equals(area, gamedataEquipmentArea.Weapon) ? 3 : 1;
}

// The area part of a key ("Weapon:1" is "Weapon").
public func VantorelKeyAreaName(key: String) -> String {
  let colon = StrFindFirst(key, ":");
  return colon < 0 ? key : StrMid(key, 0, colon);
}

// The index part of a key; 0 when it has none.
public func VantorelKeyIndex(key: String) -> Int32 {
  let colon = StrFindFirst(key, ":");
  return colon < 0 ? 0 : VantorelInventoryText.Whole(StrMid(key, colon + 1, StrLen(key) - colon - 1), 0);
}
