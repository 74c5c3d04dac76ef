module Vantorel.Rp

import Vantorel.Inventory.VantorelServerInventory

// The weapon in the player's right hand as the HUD page shows it. The names are read once per
// record; the rounds on every call.
public class VantorelHudWeapon {
  private let record: TweakDBID;
  private let itemId: ItemID;
  // The server inventory's id of the stack (digits); empty when the inventory holds none.
  private let idText: String;
  private let name: String;
  private let type: String;
  private let kind: Int32;

  // 0 none, 1 ranged, 2 melee.
  public func Kind(game: GameInstance) -> Int32 {
    this.Read(game);
    return this.kind;
  }

  public func HeldId() -> String {
    return this.idText;
  }

  // null for empty hands or a weapon without a name.
  public func Json(game: GameInstance) -> String {
    let weapon = this.Read(game);
    if !IsDefined(weapon) || StrLen(this.name) == 0 {
      return "null";
    }
    let json = "{\"id\":\"" + this.idText + "\",\"name\":" + VantorelHudWeb.Str(this.name) + ",\"type\":" + VantorelHudWeb.Str(this.type);
    if this.kind == 1 {
      let reserve = 0;
      let ammo = WeaponObject.GetAmmoType(weapon);
      if ItemID.IsValid(ammo) {
        reserve = GameInstance.GetTransactionSystem(game).GetItemQuantity(GetPlayer(game), ammo);
      }
      json += ",\"clip\":" + IntToString(WeaponObject.GetMagazineAmmoCount(weapon)) + ",\"cap\":" + IntToString(WeaponObject.GetMagazineCapacity(weapon)) + ",\"reserve\":" + IntToString(reserve);
    }
    return json + "}";
  }

  private func Read(game: GameInstance) -> ref<WeaponObject> {
    let player = GetPlayer(game);
    let weapon = IsDefined(player) ? GameInstance.GetTransactionSystem(game).GetItemInSlot(player, t"AttachmentSlots.WeaponRight") as WeaponObject : null;
    if !IsDefined(weapon) {
      this.Forget();
      return null;
    }
    let itemId = weapon.GetItemID();
    let record = ItemID.GetTDBID(itemId);
    if Equals(record, this.record) && Equals(itemId, this.itemId) {
      return weapon;
    }
    this.record = record;
    this.itemId = itemId;
    this.name = TweakDBInterface.GetItemDisplayName(record);
    this.type = NameToString(TweakDBInterface.GetItemTypeName(record));
    this.kind = WeaponObject.IsRanged(itemId) ? 1 : (WeaponObject.IsMelee(itemId) ? 2 : 0);
    let inventory = VantorelServerInventory.Get(game);
    let stack = IsDefined(inventory) ? inventory.FindById(itemId) : null;
    this.idText = IsDefined(stack) ? IntToString(stack.uid) : "";
    return weapon;
  }

  private func Forget() {
    let none: TweakDBID;
    let noItem: ItemID;
    this.record = none;
    this.itemId = noItem;
    this.idText = "";
    this.name = "";
    this.type = "";
    this.kind = 0;
  }
}
