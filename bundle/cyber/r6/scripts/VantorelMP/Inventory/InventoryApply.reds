module Vantorel.Inventory

import Vantorel.Network.Managers.NetworkGameSystem

// The issued list put into the game: every managed item goes, then exactly what was issued is
// given and equipped.
@addMethod(VantorelServerInventory)
private func ApplyFull(records: array<String>) {
  let player = this.Player();
  if !IsDefined(player) {
    return;
  }
  ArrayClear(this.items);
  this.ready = false;
  let removed = this.RemoveManaged(player, false);
  let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
  let given = 0;
  for record in records {
    let item = VantorelInventoryText.Issued(record);
    if IsDefined(item) {
      if !TweakDBInterface.HasItemRecord(ItemID.GetTDBID(item.id)) {
        this.Log("unknown item " + item.tdb + ", skipped");
      } else {
        transactions.GiveItem(player, item.id, item.qty);
        ArrayPush(this.items, item);
        given += 1;
        this.EquipSelf(item);
      }
    }
  }
  this.ready = true;
  this.Log("applied: removed " + IntToString(removed) + ", given " + IntToString(given));
  this.CheckArmsLater();
  if !this.tickStarted {
    this.tickStarted = true;
    this.TickLater();
  }
}

// Takes away the managed items the player holds (only those not issued when `unissuedOnly`); the
// number of stacks taken.
@addMethod(VantorelServerInventory)
private func RemoveManaged(player: ref<PlayerPuppet>, unissuedOnly: Bool) -> Int32 {
  let held: array<ref<gameItemData>>;
  GameInstance.GetTransactionSystem(this.GetGameInstance()).GetItemList(player, held);
  let removed = 0;
  for data in held {
    let id = data.GetID();
    if this.IsManaged(id) && !(unissuedOnly && IsDefined(this.FindById(id))) {
      this.TakeAway(player, id, data.GetQuantity());
      removed += 1;
    }
  }
  return removed;
}

// Unequipped first, as the game leaves a removed item's visual in its slot otherwise.
@addMethod(VantorelServerInventory)
private func TakeAway(player: ref<PlayerPuppet>, id: ItemID, qty: Int32) {
  let record = ItemID.GetTDBID(id);
  let area = TweakDBInterface.GetItemEquipArea(record);
  if this.IsCyberArm(id) {
    this.UnequipSlot(gamedataEquipmentArea.ArmsCW, 0);
  }
  this.UnequipEverywhere(player, id, area);
  GameInstance.GetTransactionSystem(this.GetGameInstance()).RemoveItem(player, id, qty);
  this.Log("removed " + TDBID.ToStringDEBUG(record) + " (area " + IntToString(EnumInt(area)) + ", type "
    + NameToString(TweakDBInterface.GetItemTypeName(record)) + ")");
}

// Each slot of the area that holds the item is emptied.
@addMethod(VantorelServerInventory)
private func UnequipEverywhere(player: ref<PlayerPuppet>, id: ItemID, area: gamedataEquipmentArea) {
  let data = EquipmentSystem.GetData(player);
  if !IsDefined(data) {
    return;
  }
  let index = 0;
  while index < VantorelSlotCount(area) {
    if Equals(data.GetItemInEquipSlot(area, index), id) {
      this.UnequipSlot(area, index);
    }
    index += 1;
  }
}

// Equips a stack at its key; keys without a game area stay on the server and the screens.
@addMethod(VantorelServerInventory)
private func EquipSelf(item: ref<VantorelServerItem>) {
  let player = this.Player();
  let area = this.AreaOf(VantorelKeyAreaName(item.slot));
  if !IsDefined(player) || Equals(area, gamedataEquipmentArea.Invalid) {
    return;
  }
  ArrayPush(this.allowIds, item.id);
  let request = new EquipRequest();
  request.owner = player;
  request.itemID = item.id;
  request.slotIndex = VantorelKeyIndex(item.slot);
  request.addToInventory = false;
  EquipmentSystem.GetInstance(player).QueueRequest(request);
}

@addMethod(VantorelServerInventory)
private func UnequipKey(key: String) {
  let area = this.AreaOf(VantorelKeyAreaName(key));
  if !Equals(area, gamedataEquipmentArea.Invalid) {
    this.UnequipSlot(area, VantorelKeyIndex(key));
  }
}

@addMethod(VantorelServerInventory)
private func UnequipSlot(area: gamedataEquipmentArea, index: Int32) {
  let player = this.Player();
  if !IsDefined(player) {
    return;
  }
  let name = this.AreaName(area);
  if StrLen(name) > 0 {
    ArrayPush(this.allowKeys, name + ":" + IntToString(index));
  }
  let request = new UnequipRequest();
  request.owner = player;
  request.areaType = area;
  request.slotIndex = index;
  EquipmentSystem.GetInstance(player).QueueRequest(request);
}

// The tick is started once per session and keeps itself going.
@addMethod(VantorelServerInventory)
private func TickLater() {
  let tick = new VantorelInventoryTick();
  tick.system = this;
  NetworkGameSystem.Later(this.GetGameInstance(), tick, 5.0);
}

@addMethod(VantorelServerInventory)
private func CheckArmsLater() {
  if this.armsFollowUp {
    return;
  }
  this.armsFollowUp = true;
  let check = new VantorelArmsCheck();
  check.system = this;
  NetworkGameSystem.Later(this.GetGameInstance(), check, 1.5);
}
