module Vantorel.Inventory

// The game's equipping, dropping, taking apart and using of the player's items go to the server
// first; each hook lets everything through outside a session and for anyone but the player.

public func VantorelOwnInventory(owner: wref<GameObject>) -> ref<VantorelServerInventory> {
  if !VantorelMP_IsActive() || !IsDefined(owner) || !owner.IsPlayer() {
    return null;
  }
  return VantorelServerInventory.Get(owner.GetGame());
}

@wrapMethod(EquipmentSystemPlayerData)
protected func OnEquipRequest(request: ref<EquipRequest>) {
  let inventory = VantorelOwnInventory(request.owner);
  if !IsDefined(inventory) || inventory.PassEquip(request.itemID, request.slotIndex) {
    wrappedMethod(request);
  }
}

@wrapMethod(EquipmentSystemPlayerData)
protected func OnUnequipRequest(request: ref<UnequipRequest>) {
  let inventory = VantorelOwnInventory(request.owner);
  if !IsDefined(inventory) || inventory.PassUnequip(request.areaType, request.slotIndex) {
    wrappedMethod(request);
  }
}

@wrapMethod(ItemActionsHelper)
public static func DropItem(executor: wref<GameObject>, itemID: ItemID) {
  let inventory = VantorelOwnInventory(executor);
  if !IsDefined(inventory) || !inventory.IsReady() || !inventory.ReportDrop(itemID) {
    wrappedMethod(executor, itemID);
  }
}

// Taking apart is never the player's to do once the list is in: the server hears of it as a drop.
@wrapMethod(ItemActionsHelper)
public static func DisassembleItem(executor: wref<GameObject>, itemID: ItemID, opt quantity: Int32) {
  let inventory = VantorelOwnInventory(executor);
  if !IsDefined(inventory) || !inventory.IsReady() {
    wrappedMethod(executor, itemID, quantity);
    return;
  }
  inventory.ReportDrop(itemID);
}

@wrapMethod(ItemActionsHelper)
public static func ConsumeItem(executor: wref<GameObject>, itemID: ItemID, fromInventory: Bool) {
  let inventory = VantorelOwnInventory(executor);
  if !IsDefined(inventory) || inventory.PassUse(itemID, n"Consume") {
    wrappedMethod(executor, itemID, fromInventory);
  }
}

@wrapMethod(ItemActionsHelper)
public static func EatItem(executor: wref<GameObject>, itemID: ItemID, fromInventory: Bool) {
  let inventory = VantorelOwnInventory(executor);
  if !IsDefined(inventory) || inventory.PassUse(itemID, n"Eat") {
    wrappedMethod(executor, itemID, fromInventory);
  }
}

@wrapMethod(ItemActionsHelper)
public static func DrinkItem(executor: wref<GameObject>, itemID: ItemID, fromInventory: Bool) {
  let inventory = VantorelOwnInventory(executor);
  if !IsDefined(inventory) || inventory.PassUse(itemID, n"Drink") {
    wrappedMethod(executor, itemID, fromInventory);
  }
}

// Whether the game may equip the item; otherwise the server is asked.
@addMethod(VantorelServerInventory)
public func PassEquip(id: ItemID, slotIndex: Int32) -> Bool {
  if ArrayContains(this.allowIds, id) {
    ArrayRemove(this.allowIds, id);
    return true;
  }
  if !this.ready {
    return true;
  }
  let item = this.FindById(id);
  if !IsDefined(item) {
    return !this.IsManaged(id);
  }
  let area = TweakDBInterface.GetItemEquipArea(ItemID.GetTDBID(id));
  let name = this.AreaName(area);
  if StrLen(name) == 0 || item.ammo {
    return true;
  }
  let index = 0;
  if Equals(area, gamedataEquipmentArea.Weapon) {
    index = slotIndex >= 0 && slotIndex <= 2 ? slotIndex : this.FreeWeaponIndex();
  }
  let key = name + ":" + IntToString(index);
  if Equals(item.slot, key) {
    return true;
  }
  this.SendRaw("INV|EQUIP|" + IntToString(item.uid) + "|" + key);
  return false;
}

// The first weapon key no issued stack holds; 0 when all are held.
@addMethod(VantorelServerInventory)
private func FreeWeaponIndex() -> Int32 {
  let index = 0;
  while index < 3 {
    if !IsDefined(this.FindBySlot("Weapon:" + IntToString(index))) {
      return index;
    }
    index += 1;
  }
  return 0;
}

@addMethod(VantorelServerInventory)
public func PassUnequip(area: gamedataEquipmentArea, slotIndex: Int32) -> Bool {
  let key = this.AreaName(area) + ":" + IntToString(slotIndex < 0 ? 0 : slotIndex);
  if ArrayContains(this.allowKeys, key) {
    ArrayRemove(this.allowKeys, key);
    return true;
  }
  let item = this.ready ? this.FindBySlot(key) : null;
  if !IsDefined(item) {
    return true;
  }
  this.SendRaw("INV|UNEQUIP|" + IntToString(item.uid));
  return false;
}

// An issued stack's drop goes to the server; true when it was one.
@addMethod(VantorelServerInventory)
public func ReportDrop(id: ItemID) -> Bool {
  let item = this.FindById(id);
  let player = this.Player();
  if !IsDefined(item) || !IsDefined(player) {
    return false;
  }
  let held = GameInstance.GetTransactionSystem(this.GetGameInstance()).GetItemQuantity(player, id);
  this.SendRaw("INV|DROP|" + IntToString(item.uid) + "|" + IntToString(Max(held, 1)));
  return true;
}

@addMethod(VantorelServerInventory)
public func PassUse(id: ItemID, action: CName) -> Bool {
  if this.useRunning || !this.ready {
    return true;
  }
  let item = this.FindById(id);
  if !IsDefined(item) || !Equals(item.pendingUse, n"") {
    return false;
  }
  item.pendingUse = action;
  this.SendRaw("INV|USE|" + IntToString(item.uid));
  return false;
}
