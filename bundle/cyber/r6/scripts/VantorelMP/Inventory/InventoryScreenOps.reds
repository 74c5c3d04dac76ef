module Vantorel.Inventory

// What the screens ask of an item's record, in the inventory's own terms.

// The equipment key's area for the game areas the inventory handles; "" for any other.
public func VantorelScreenAreaName(record: TweakDBID) -> String {
  return VantorelServerInventory.Get(GetGameInstance()).AreaName(TweakDBInterface.GetItemEquipArea(record));
}

// The game's own use of a consumable record: "Eat", "Drink", else "Consume".
public func VantorelScreenUseAction(record: TweakDBID) -> CName {
  return VantorelServerInventory.Get(GetGameInstance()).UseActionOf(ItemID.FromTDBID(record));
}
