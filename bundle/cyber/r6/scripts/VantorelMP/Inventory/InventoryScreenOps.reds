module Vantorel.Inventory

import Vantorel.Rp.VantorelRpSystem

// What the screens ask of the server inventory and of the game about one stack.
@addField(VantorelServerInventory)
public let screenReady: Bool;

// The issued list has been applied.
@addMethod(VantorelServerInventory)
public func ScreenIsReady() -> Bool {
  return this.screenReady;
}

@addMethod(VantorelServerInventory)
public func ScreenSend(line: String) {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.SendCharacterPacket(line);
  }
}

@addMethod(VantorelServerInventory)
public func ScreenLog(text: String) {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.Log("[inv] " + text);
  }
}

@addMethod(VantorelServerInventory)
public func ScreenCash() -> Int64 {
  let rp = VantorelRpSystem.Get(this.GetGameInstance());
  return IsDefined(rp) ? rp.GetCash() : Cast<Int64>(0);
}

// The player's stack of that uid as the screens show it.
@addMethod(VantorelServerInventory)
public func ScreenFindUi(uid: Int32) -> ref<VantorelUiItem> {
  for item in this.uiItems {
    if item.uid == uid {
      return item;
    }
  }
  return null;
}

// The use of a stack goes to the server, which answers with the use itself.
@addMethod(VantorelServerInventory)
public func ScreenUse(uid: Int32) {
  this.ScreenSend("INV|USE|" + IntToString(uid));
}

// The equipment key's area for the game areas the inventory handles; "" for any other.
public func VantorelScreenAreaName(record: TweakDBID) -> String {
  switch TweakDBInterface.GetItemEquipArea(record) {
    case gamedataEquipmentArea.Weapon:
      return "Weapon";
    case gamedataEquipmentArea.Head:
      return "Head";
    case gamedataEquipmentArea.Face:
      return "Face";
    case gamedataEquipmentArea.OuterChest:
      return "OuterChest";
    case gamedataEquipmentArea.InnerChest:
      return "InnerChest";
    case gamedataEquipmentArea.Legs:
      return "Legs";
    case gamedataEquipmentArea.Feet:
      return "Feet";
    case gamedataEquipmentArea.Outfit:
      return "Outfit";
  }
  return "";
}

// The game's own use of a consumable record: "Drink", "Eat", else "Consume".
public func VantorelScreenUseAction(record: TweakDBID) -> CName {
  if TweakDBInterface.ItemRecordHasTag(record, n"Drink") {
    return n"Drink";
  }
  return TweakDBInterface.ItemRecordHasTag(record, n"Food") ? n"Eat" : n"Consume";
}
