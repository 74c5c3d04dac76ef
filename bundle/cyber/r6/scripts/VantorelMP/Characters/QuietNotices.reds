module Vantorel.Characters

// During a fresh start the inventory is emptied and the progression reset: the game's own
// money, item and proficiency notices of it stay away.

@wrapMethod(ItemsNotificationQueue)
public func PushCurrencyNotification(diff: Int32, total: Uint32) {
  if VantorelCharacterSystem.QuietNow(GetGameInstance()) {
    return;
  }
  wrappedMethod(diff, total);
}

@wrapMethod(ItemsNotificationQueue)
public func PushItemNotification(itemID: ItemID, itemRarity: CName) {
  if VantorelCharacterSystem.QuietNow(GetGameInstance()) {
    return;
  }
  wrappedMethod(itemID, itemRarity);
}

@wrapMethod(ItemsNotificationQueue)
protected cb func OnCharacterProficiencyUpdated(evt: ref<ProficiencyProgressEvent>) -> Bool {
  if VantorelCharacterSystem.QuietNow(GetGameInstance()) {
    return true;
  }
  return wrappedMethod(evt);
}
