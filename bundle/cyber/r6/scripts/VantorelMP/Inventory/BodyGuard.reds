module Vantorel.Inventory

import Vantorel.Camera.VantorelThirdPersonSystem

// The items that make up the player's body rather than what he carries: the arms, the fists and
// the underwear. Taking one away breaks the body, and the game puts underwear back by itself, so
// removing it would only loop.
public abstract class VantorelBodyGuard {
  public static func IsBodyItem(item: ItemID) -> Bool {
    let record = ItemID.GetTDBID(item);
    let area = TweakDBInterface.GetItemEquipArea(record);
    if Equals(area, gamedataEquipmentArea.RightArm) || Equals(area, gamedataEquipmentArea.BaseFists)
      || Equals(area, gamedataEquipmentArea.UnderwearBottom) || Equals(area, gamedataEquipmentArea.UnderwearTop) {
      return true;
    }
    if TweakDBInterface.ItemRecordHasPlacementSlot(record, t"AttachmentSlots.RightArm")
      || TweakDBInterface.ItemRecordHasPlacementSlot(record, t"AttachmentSlots.TppHead") {
      return true;
    }
    if TweakDBInterface.ItemRecordHasTag(record, n"base_fists") || TweakDBInterface.ItemRecordHasTag(record, n"Fists") {
      return true;
    }
    return Equals(record, t"Items.w_melee_004__fists_a");
  }

  // No arms in the arm slot (nor on their way) and no arm cyberware in the hand.
  public static func ArmsMissing(system: ref<VantorelServerInventory>, player: ref<PlayerPuppet>) -> Bool {
    let transactions = GameInstance.GetTransactionSystem(player.GetGame());
    if !transactions.IsSlotEmpty(player, t"AttachmentSlots.RightArm") || transactions.IsSlotSpawning(player, t"AttachmentSlots.RightArm") {
      return false;
    }
    let held = transactions.GetItemInSlot(player, t"AttachmentSlots.WeaponRight");
    return !IsDefined(held) || !system.IsCyberArm(held.GetItemID());
  }

  // The weapon whose arms the player should have: the active arm cyberware, else the fists.
  public static func ArmsWeapon(player: ref<PlayerPuppet>) -> ItemID {
    let data = EquipmentSystem.GetData(player);
    if IsDefined(data) {
      let cyberware = data.GetItemInEquipSlot(gamedataEquipmentArea.ArmsCW, 0);
      if ItemID.IsValid(cyberware) {
        return cyberware;
      }
      let fists = data.GetItemInEquipSlot(gamedataEquipmentArea.BaseFists, 0);
      if ItemID.IsValid(fists) {
        return fists;
      }
    }
    return ItemID.FromTDBID(t"Items.w_melee_004__fists_a");
  }

  // The game's own way back to the arms.
  public static func Restore(player: ref<PlayerPuppet>) {
    EquipmentSystemPlayerData.UpdateArmSlot(player, VantorelBodyGuard.ArmsWeapon(player), false);
  }

  // The arms put straight into their slot, given first when the player has none.
  public static func Force(player: ref<PlayerPuppet>) -> Bool {
    let arms = TweakDBInterface.GetItemHolsteredItem(ItemID.GetTDBID(VantorelBodyGuard.ArmsWeapon(player)));
    if !TDBID.IsValid(arms) {
      return false;
    }
    let transactions = GameInstance.GetTransactionSystem(player.GetGame());
    let id = ItemID.FromTDBID(arms);
    if transactions.GetItemQuantity(player, id) <= 0 {
      transactions.GiveItem(player, id, 1);
    }
    return transactions.AddItemToSlot(player, t"AttachmentSlots.RightArm", id);
  }
}

// Each tick, and 1.5 s after each check while the arms are missing (up to 12 checks): the second
// miss in a row asks the game to put the arms back, every second miss from the fourth on forces
// them.
@addMethod(VantorelServerInventory)
public func CheckArms() {
  let camera = VantorelThirdPersonSystem.Get(this.GetGameInstance());
  if IsDefined(camera) {
    camera.GuardCamera();
  }
  let player = this.Player();
  if !IsDefined(player) {
    return;
  }
  if !VantorelBodyGuard.ArmsMissing(this, player) {
    this.armsMissing = 0;
    return;
  }
  this.armsMissing += 1;
  this.Log("arms missing, check " + IntToString(this.armsMissing));
  if this.armsMissing == 2 {
    VantorelBodyGuard.Restore(player);
  } else if this.armsMissing >= 4 && this.armsMissing <= 12 && this.armsMissing % 2 == 0 {
    VantorelBodyGuard.Force(player);
  }
  if this.armsMissing < 12 {
    this.CheckArmsLater();
  }
}

public class VantorelArmsCheck extends DelayCallback {
  public let system: wref<VantorelServerInventory>;

  public func Call() {
    if IsDefined(this.system) {
      this.system.OnArmsCheckDue();
    }
  }
}

@addMethod(VantorelServerInventory)
public func OnArmsCheckDue() {
  this.armsFollowUp = false;
  this.CheckArms();
}
