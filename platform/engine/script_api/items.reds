// Items as the scripts ask about them: how many an object carries, what it holds and taking it
// away, the game's money item, and whether an item is a weapon.

public native class TransactionSystem extends IGameSystem {
  public final native func GetItemQuantity(obj: ref<GameObject>, itemID: ItemID) -> Int32;
  // False for an object that holds no items.
  public final native func GetItemList(obj: ref<GameObject>, out items: array<ref<gameItemData>>) -> Bool;
  public final native func RemoveItem(obj: ref<GameObject>, itemID: ItemID, amount: Int32) -> Bool;
  // What the object holds in the slot (such as "AttachmentSlots.WeaponRight"); null for nothing.
  public final native func GetItemInSlot(obj: ref<GameObject>, slotID: TweakDBID) -> ref<ItemObject>;
}

public native class MarketSystem extends IScriptable {
  // The game's money item ("Items.money").
  public static native func Money() -> ItemID;
}

public native class RPGManager extends IScriptable {
  public static native func IsItemWeapon(itemID: ItemID) -> Bool;
}
