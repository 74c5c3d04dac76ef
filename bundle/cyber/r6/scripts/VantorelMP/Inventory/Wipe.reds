module Vantorel.Inventory

// The chosen character starts with what the server gives him, not with what the base save left.
public abstract class VantorelInventory {
  // Every stack goes except what the game or the body needs (quest items, items that cannot be
  // taken off, the fists, cyberware, body items) and the clothes the player wears; money always
  // goes.
  public static func Wipe(game: GameInstance) {
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return;
    }
    let transactions = GameInstance.GetTransactionSystem(game);
    let equipment = EquipmentSystem.GetInstance(player);
    let money = MarketSystem.Money();
    let items: array<ref<gameItemData>>;
    transactions.GetItemList(player, items);
    let removed = 0;
    for item in items {
      let id = item.GetID();
      if !Equals(id, money) && !VantorelInventory.Keeps(player, equipment, item) {
        transactions.RemoveItem(player, id, item.GetQuantity());
        removed += 1;
      }
    }
    let rounds = 0;
    let left = transactions.GetItemQuantity(player, money);
    while left > 0 && rounds < 20 {
      transactions.RemoveItem(player, money, left);
      left = transactions.GetItemQuantity(player, money);
      rounds += 1;
    }
    VantorelInventory.Log("wiped " + IntToString(removed) + " of " + IntToString(ArraySize(items)) + " stacks, money left " + IntToString(left));
  }

  private static func Keeps(player: ref<GameObject>, equipment: ref<EquipmentSystem>, item: ref<gameItemData>) -> Bool {
    if item.HasTag(n"Quest") || item.HasTag(n"UnequipBlocked") || item.HasTag(n"Fists") {
      return true;
    }
    let id = item.GetID();
    let record = ItemID.GetTDBID(id);
    if VantorelInventory.IsCyberware(record) || VantorelBodyGuard.IsBodyItem(id) {
      return true;
    }
    return Equals(TweakDBInterface.GetItemCategoryName(record), n"Clothing") && IsDefined(equipment) && equipment.IsEquipped(player, id);
  }

  private static func IsCyberware(record: TweakDBID) -> Bool {
    return TweakDBInterface.ItemRecordHasTag(record, n"Cyberware") || StrBeginsWith(NameToString(TweakDBInterface.GetItemTypeName(record)), "Cyb_");
  }

  private static func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[inv] " + text);
    }
  }
}
