// The player's weapon requests: the equipment system (a scriptable system of the game) draws,
// holsters and swaps what the right hand holds when a request is queued to it.

enum EquipmentManipulationAction {
  Undefined = 0,
  RequestWeaponSlot1 = 1,
  RequestWeaponSlot2 = 2,
  RequestWeaponSlot3 = 3,
  RequestFists = 4,
  RequestLastUsedOrFirstAvailableWeapon = 5,
  UnequipWeapon = 6,
}

public native class ScriptableSystemRequest extends IScriptable {}

public native class EquipmentSystemWeaponManipulationRequest extends ScriptableSystemRequest {
  native let owner: wref<GameObject>;
  native let requestType: EquipmentManipulationAction;
}

// Hands the request to the system; the equipment system takes the weapon requests of the player.
@addMethod(ScriptableSystem)
public final native func QueueRequest(request: ref<ScriptableSystemRequest>);

@addMethod(GameObject)
public final native func GetGame() -> GameInstance;

// The equipment system of the owner's game.
@addMethod(EquipmentSystem)
public static func GetInstance(owner: ref<GameObject>) -> ref<EquipmentSystem> {
  return GameInstance.GetScriptableSystemsContainer(owner.GetGame()).Get(n"EquipmentSystem") as EquipmentSystem;
}

// Equip the item (from the inventory, or added to it) in its area's slot of that index (-1: the
// game's choice).
public native class EquipRequest extends ScriptableSystemRequest {
  native let owner: wref<GameObject>;
  native let itemID: ItemID;
  native let slotIndex: Int32;
  native let addToInventory: Bool;
}

public native class UnequipRequest extends ScriptableSystemRequest {
  native let owner: wref<GameObject>;
  native let areaType: gamedataEquipmentArea;
  native let slotIndex: Int32;
}

// What the local player wears: each area's slots (three for weapons, one for any other area).
// The equipment system hands the player's equip and unequip requests to the methods below.
public native class EquipmentSystemPlayerData extends IScriptable {
  // The owner's equipment: the local player's; null for anyone else.
  public static native func Of(owner: ref<GameObject>) -> ref<EquipmentSystemPlayerData>;
  protected func OnEquipRequest(request: ref<EquipRequest>) {
    this.EquipItem(request.itemID, request.slotIndex, request.addToInventory);
  }
  protected func OnUnequipRequest(request: ref<UnequipRequest>) {
    this.UnequipItem(request.areaType, request.slotIndex);
  }
  // False when the item could not be equipped (no area, not carried).
  public final native func EquipItem(itemID: ItemID, slotIndex: Int32, addToInventory: Bool) -> Bool;
  public final native func UnequipItem(equipArea: gamedataEquipmentArea, slotIndex: Int32) -> Bool;
  // Puts the arms of the weapon into the arm slot, or takes them out.
  public static native func UpdateArmSlot(owner: ref<PlayerPuppet>, itemToDraw: ItemID, unequip: Bool);
  // The item in the area's slot; an empty id for none.
  public final native func GetItemInEquipSlot(equipArea: gamedataEquipmentArea, slotIndex: Int32) -> ItemID;
  public final native func IsEquipped(item: ItemID) -> Bool;
}

@addMethod(EquipmentSystem)
public static func GetData(owner: ref<GameObject>) -> ref<EquipmentSystemPlayerData> {
  return EquipmentSystemPlayerData.Of(owner);
}

@addMethod(EquipmentSystem)
public final func IsEquipped(owner: ref<GameObject>, item: ItemID) -> Bool {
  let data = EquipmentSystem.GetData(owner);
  return IsDefined(data) && data.IsEquipped(item);
}

@addMethod(EquipmentSystem)
public final func GetItemInEquipSlot(owner: ref<GameObject>, equipArea: gamedataEquipmentArea, slotIndex: Int32) -> ItemID {
  let data = EquipmentSystem.GetData(owner);
  if !IsDefined(data) {
    let none: ItemID;
    return none;
  }
  return data.GetItemInEquipSlot(equipArea, slotIndex);
}
