module Vantorel.Inventory

// One issued stack as the game holds it.
public class VantorelServerItem {
  // The server's id of the stack.
  public let uid: Int32;
  public let tdb: String;
  public let qty: Int32;
  // Equipment key ("Weapon:1", "Head:0", ...) or "".
  public let slot: String;
  public let id: ItemID;
  public let ammo: Bool;
  // n"Eat", n"Drink" or n"Consume" while a use waits for the server's answer.
  public let pendingUse: CName;

  public static func Make(uid: Int32, tdb: String, qty: Int32, slot: String) -> ref<VantorelServerItem> {
    let item = new VantorelServerItem();
    item.uid = uid;
    item.tdb = tdb;
    item.qty = qty;
    item.slot = slot;
    item.id = ItemID.FromTDBID(TDBID.Create(tdb));
    item.ammo = StrBeginsWith(tdb, "Ammo.");
    return item;
  }
}

// One stack as the screens show it.
public class VantorelUiItem {
  public let uid: Int32;
  public let tdb: String;
  public let qty: Int32;
  // "pockets", "backpack", "equip" (worn and slotted) or "cont" (the second container).
  public let section: String;
  // Cell index in its section; -1 when the server placed it nowhere.
  public let pos: Int32;
  public let slot: String;
  public let kg: Float;
}
