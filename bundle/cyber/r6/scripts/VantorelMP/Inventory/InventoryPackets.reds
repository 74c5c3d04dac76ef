module Vantorel.Inventory

import Vantorel.Network.Managers.NetworkGameSystem

// The issued list goes in a second later: the game is still settling after the character was chosen.
@addMethod(VantorelServerInventory)
private func OnFull(records: array<String>) {
  this.ClearDrops();
  this.fullRecords = records;
  this.fullSerial += 1;
  let apply = new VantorelInventoryApply();
  apply.system = this;
  apply.serial = this.fullSerial;
  NetworkGameSystem.Later(this.GetGameInstance(), apply, 1.0);
}

@addMethod(VantorelServerInventory)
public func ApplyIfLatest(serial: Int32) {
  if serial == this.fullSerial {
    this.ApplyFull(this.fullRecords);
  }
}

@addMethod(VantorelServerInventory)
private func OnState(head: array<String>, records: array<String>) {
  if ArraySize(head) < 9 {
    return;
  }
  this.pocketsKg = VantorelInventoryText.Kg(head[2]);
  this.pocketsMax = VantorelInventoryText.Kg(head[3]);
  this.backpackKg = VantorelInventoryText.Kg(head[4]);
  this.backpackMax = VantorelInventoryText.Kg(head[5]);
  this.totalKg = VantorelInventoryText.Kg(head[6]);
  this.carryKg = VantorelInventoryText.Kg(head[7]);
  this.quick = VantorelInventoryText.Quick(head[8]);
  ArrayClear(this.uiItems);
  for record in records {
    let item = VantorelInventoryText.Shown(record);
    if IsDefined(item) {
      ArrayPush(this.uiItems, item);
    }
  }
  this.screens.OnState();
}

@addMethod(VantorelServerInventory)
private func OnCont(head: array<String>, records: array<String>) {
  if ArraySize(head) < 7 {
    return;
  }
  this.contKind = head[2];
  this.contTitle = head[3];
  this.contKg = VantorelInventoryText.Kg(head[4]);
  this.contMax = VantorelInventoryText.Kg(head[5]);
  this.contReadOnly = Equals(head[6], "1");
  ArrayClear(this.contItems);
  for record in records {
    let item = VantorelInventoryText.Contained(record);
    if IsDefined(item) {
      ArrayPush(this.contItems, item);
    }
  }
  this.screens.OnCont();
}

public class VantorelInventoryApply extends DelayCallback {
  public let system: wref<VantorelServerInventory>;
  public let serial: Int32;

  public func Call() {
    if IsDefined(this.system) {
      this.system.ApplyIfLatest(this.serial);
    }
  }
}
