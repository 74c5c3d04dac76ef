// The game's actions on the player's items, as its inventory and quick use start them: dropping,
// taking apart (with or without a quantity) and the three kinds of use. Each takes the items out of
// the executor's inventory; the stand-in has no world item for what is dropped.

public abstract class ItemActionsHelper {
  public static func DropItem(executor: wref<GameObject>, itemID: ItemID) {
    let transactions = GameInstance.GetTransactionSystem(executor.GetGame());
    transactions.RemoveItem(executor, itemID, transactions.GetItemQuantity(executor, itemID));
  }

  public static func DisassembleItem(executor: wref<GameObject>, itemID: ItemID, opt quantity: Int32) {
    GameInstance.GetTransactionSystem(executor.GetGame()).RemoveItem(executor, itemID, Max(quantity, 1));
  }

  public static func ConsumeItem(executor: wref<GameObject>, itemID: ItemID, fromInventory: Bool) {
    GameInstance.GetTransactionSystem(executor.GetGame()).RemoveItem(executor, itemID, 1);
  }

  public static func EatItem(executor: wref<GameObject>, itemID: ItemID, fromInventory: Bool) {
    GameInstance.GetTransactionSystem(executor.GetGame()).RemoveItem(executor, itemID, 1);
  }

  public static func DrinkItem(executor: wref<GameObject>, itemID: ItemID, fromInventory: Bool) {
    GameInstance.GetTransactionSystem(executor.GetGame()).RemoveItem(executor, itemID, 1);
  }
}
