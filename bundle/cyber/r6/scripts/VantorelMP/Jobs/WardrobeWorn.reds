module Vantorel.Jobs

// Whether an item really shows on the player: the server may count it as worn while the game
// failed to put it on.
public abstract class VantorelWardrobeWorn {
  public static func Wears(game: GameInstance, id: String) -> Bool {
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return false;
    }
    let record = TDBID.Create(id);
    let transactions = GameInstance.GetTransactionSystem(game);
    for slot in ["Head", "Eyes", "Chest", "Torso", "Legs", "Feet", "Outfit"] {
      let item = transactions.GetItemInSlot(player, TDBID.Create("AttachmentSlots." + slot));
      if IsDefined(item) && Equals(ItemID.GetTDBID(item.GetItemID()), record) {
        return true;
      }
    }
    return false;
  }
}
