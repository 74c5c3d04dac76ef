module Vantorel.Inventory

import Vantorel.WebUI.VantorelUI_Emit

// The server's answers about single stacks, its messages and its switches of the screens.
@addMethod(VantorelServerInventory)
private func OnReply(kind: String, line: String) {
  let fields = VantorelInventoryText.Fields(line);
  let uid = VantorelInventoryText.Whole(VantorelInventoryText.At(fields, 2), -1);
  switch kind {
    case "MSG": this.OnMessage(VantorelInventoryText.Rest(line, 2)); return;
    case "DENY": this.OnDeny(uid, VantorelInventoryText.Rest(line, 3)); return;
    case "ADD": this.OnAdd(uid, VantorelInventoryText.At(fields, 3), VantorelInventoryText.Whole(VantorelInventoryText.At(fields, 4), 1)); return;
    case "EQUIP": this.OnEquip(uid, VantorelInventoryText.At(fields, 3)); return;
    case "UNEQUIP": this.OnUnequip(uid); return;
    case "REMOVE": this.OnRemove(uid, VantorelInventoryText.Whole(VantorelInventoryText.At(fields, 3), 1)); return;
    case "USE": this.OnUse(uid); return;
    case "WEBTEST": this.OnWebTest(VantorelInventoryText.At(fields, 2)); return;
    case "WEBUI": this.OnWebUi(VantorelInventoryText.At(fields, 2)); return;
    case "WEBEMIT": VantorelUI_Emit(VantorelInventoryText.At(fields, 2), VantorelInventoryText.Rest(line, 3)); return;
  }
}

@addMethod(VantorelServerInventory)
private func OnMessage(text: String) {
  this.SendRaw("INV|STATE");
  if !this.screens.ShowMessage(text) {
    this.Notify(text, 4.0);
  }
}

@addMethod(VantorelServerInventory)
private func OnDeny(uid: Int32, reason: String) {
  this.Log("denied " + IntToString(uid) + ": " + reason);
  let item = this.FindItem(uid);
  if IsDefined(item) {
    item.pendingUse = n"";
  }
  if this.screens.IsOpen() {
    this.screens.ShowMessage(reason);
    this.SendRaw("INV|STATE");
  }
}

@addMethod(VantorelServerInventory)
private func OnAdd(uid: Int32, tdb: String, qty: Int32) {
  let item = this.FindItem(uid);
  if IsDefined(item) {
    item.qty += qty;
  } else {
    item = VantorelServerItem.Make(uid, tdb, qty, "");
    ArrayPush(this.items, item);
  }
  let player = this.Player();
  if IsDefined(player) && TweakDBInterface.HasItemRecord(ItemID.GetTDBID(item.id)) {
    GameInstance.GetTransactionSystem(this.GetGameInstance()).GiveItem(player, item.id, qty);
  }
}

@addMethod(VantorelServerInventory)
private func OnEquip(uid: Int32, key: String) {
  let item = this.FindItem(uid);
  if !IsDefined(item) {
    return;
  }
  let holder = this.FindBySlot(key);
  if IsDefined(holder) && holder != item {
    holder.slot = "";
  }
  item.slot = key;
  this.EquipSelf(item);
}

@addMethod(VantorelServerInventory)
private func OnUnequip(uid: Int32) {
  let item = this.FindItem(uid);
  if !IsDefined(item) {
    return;
  }
  this.UnequipKey(item.slot);
  item.slot = "";
}

@addMethod(VantorelServerInventory)
private func OnRemove(uid: Int32, qty: Int32) {
  let item = this.FindItem(uid);
  if !IsDefined(item) {
    return;
  }
  this.UnequipKey(item.slot);
  item.slot = "";
  item.qty -= qty;
  if item.qty <= 0 {
    ArrayRemove(this.items, item);
  }
  let player = this.Player();
  if IsDefined(player) {
    GameInstance.GetTransactionSystem(this.GetGameInstance()).RemoveItem(player, item.id, qty);
  }
}

// The server approved a waiting use: the game's own action runs, past the interception.
@addMethod(VantorelServerInventory)
private func OnUse(uid: Int32) {
  let item = this.FindItem(uid);
  let player = this.Player();
  if !IsDefined(item) || !IsDefined(player) {
    return;
  }
  let action = Equals(item.pendingUse, n"") ? this.UseActionOf(item.id) : item.pendingUse;
  item.pendingUse = n"";
  this.useRunning = true;
  switch action {
    case n"Eat": ItemActionsHelper.EatItem(player, item.id, true); break;
    case n"Drink": ItemActionsHelper.DrinkItem(player, item.id, true); break;
    default: ItemActionsHelper.ConsumeItem(player, item.id, true);
  }
  this.useRunning = false;
  item.qty -= 1;
  if item.qty <= 0 {
    ArrayRemove(this.items, item);
  }
}

// A use asked for by a key or a screen; nothing while one waits already.
@addMethod(VantorelServerInventory)
public func UseUid(uid: Int32) {
  let item = this.FindItem(uid);
  if !IsDefined(item) || !Equals(item.pendingUse, n"") {
    return;
  }
  item.pendingUse = this.UseActionOf(item.id);
  this.SendRaw("INV|USE|" + IntToString(uid));
}

@addMethod(VantorelServerInventory)
private func OnWebTest(what: String) {
  if Equals(what, "open") {
    this.screens.Open("ground");
  } else if Equals(what, "close") {
    this.screens.Close();
  }
}

@addMethod(VantorelServerInventory)
private func OnWebUi(value: String) {
  this.screens.SetWebEnabled(!Equals(value, "off") && !Equals(value, "0"));
}
