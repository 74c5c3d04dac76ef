// Items as the scripts ask about them: how many an object carries, what it holds and taking it
// away, the game's money item, and whether an item is a weapon. The player's money is one stack
// of the money item in his list.

public native class TransactionSystem extends IGameSystem {
  public final native func GetItemQuantity(obj: ref<GameObject>, itemID: ItemID) -> Int32;
  // False for an object that holds no items.
  public final native func GetItemList(obj: ref<GameObject>, out items: array<ref<gameItemData>>) -> Bool;
  // Takes up to the amount; an item that leaves the inventory leaves the equipment too.
  public final native func RemoveItem(obj: ref<GameObject>, itemID: ItemID, amount: Int32) -> Bool;
  // What the object holds in the slot (such as "AttachmentSlots.WeaponRight"); null for nothing.
  public final native func GetItemInSlot(obj: ref<GameObject>, slotID: TweakDBID) -> ref<ItemObject>;
  // Puts items into a character's inventory; false for anything but a character.
  public final native func GiveItem(obj: ref<GameObject>, itemID: ItemID, amount: Int32) -> Bool;
  // Makes an NPC's slot ready to take items, as the game's wearable slots of a spawned NPC.
  public final native func InitializeSlot(obj: ref<GameObject>, slotID: TweakDBID) -> Bool;
  // Moves a carried item into an empty, ready slot; its item object answers once its visual is attached.
  public final native func AddItemToSlot(obj: ref<GameObject>, slotID: TweakDBID, itemID: ItemID) -> Bool;
  // Moves the slot's item back into the inventory; false for an empty slot.
  public final native func RemoveItemFromSlot(obj: ref<GameObject>, slotID: TweakDBID) -> Bool;
  public final native func IsSlotEmpty(obj: ref<GameObject>, slotID: TweakDBID) -> Bool;
  // An item entered the slot and is still being attached.
  public final native func IsSlotSpawning(obj: ref<GameObject>, slotID: TweakDBID) -> Bool;
  public final native func HasItem(obj: ref<GameObject>, itemID: ItemID) -> Bool;
}

public native class MarketSystem extends IScriptable {
  // The game's money item ("Items.money").
  public static native func Money() -> ItemID;
}

public native class RPGManager extends IScriptable {
  public static native func IsItemWeapon(itemID: ItemID) -> Bool;
}
