module Vantorel.Inventory

// Every 5 s the game is brought back to what was issued: spent ammunition is reported, anything
// else is taken away and the equipment follows the keys.
@addMethod(VantorelServerInventory)
public func OnTick() {
  let player = this.Player();
  if !this.ready || !IsDefined(player) {
    return;
  }
  this.CheckArms();
  this.FollowAmmo(player);
  this.RemoveManaged(player, true);
  this.CutToOne(player);
  if ArraySize(this.allowIds) > 16 {
    ArrayClear(this.allowIds);
  }
  if ArraySize(this.allowKeys) > 16 {
    ArrayClear(this.allowKeys);
  }
  this.CorrectDrift(player);
}

// Only what was spent is reported; what was picked up goes again.
@addMethod(VantorelServerInventory)
private func FollowAmmo(player: ref<PlayerPuppet>) {
  let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
  for item in this.items {
    if item.ammo {
      let now = transactions.GetItemQuantity(player, item.id);
      if now < item.qty {
        item.qty = now;
        this.SendRaw("INV|AMMO|" + IntToString(item.uid) + "|" + IntToString(now));
      } else if now > item.qty {
        transactions.RemoveItem(player, item.id, now - item.qty);
      }
    }
  }
}

// Counts and uses of other stacks go through the server, so the game holds one of each.
@addMethod(VantorelServerInventory)
private func CutToOne(player: ref<PlayerPuppet>) {
  let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
  for item in this.items {
    if !item.ammo {
      let now = transactions.GetItemQuantity(player, item.id);
      if now > 1 {
        transactions.RemoveItem(player, item.id, now - 1);
      }
    }
  }
}

@addMethod(VantorelServerInventory)
private func CorrectDrift(player: ref<PlayerPuppet>) {
  let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
  let equipment = EquipmentSystem.GetInstance(player);
  for item in this.items {
    if !item.ammo {
      let worn = equipment.IsEquipped(player, item.id);
      let keyed = !Equals(this.AreaOf(VantorelKeyAreaName(item.slot)), gamedataEquipmentArea.Invalid);
      if keyed && !worn && transactions.GetItemQuantity(player, item.id) > 0 {
        this.EquipSelf(item);
      } else if StrLen(item.slot) == 0 && worn {
        this.UnequipEverywhere(player, item.id, TweakDBInterface.GetItemEquipArea(ItemID.GetTDBID(item.id)));
      }
    }
  }
}

public class VantorelInventoryTick extends DelayCallback {
  public let system: wref<VantorelServerInventory>;

  public func Call() {
    if !IsDefined(this.system) {
      return;
    }
    this.system.OnTick();
    this.system.TickLater();
  }
}
