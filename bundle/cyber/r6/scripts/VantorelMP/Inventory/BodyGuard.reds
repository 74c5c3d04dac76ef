module Vantorel.Inventory

// The items that make up the player's body rather than what he carries: the arms, the fists and
// the underwear. Taking one away breaks the body, and the game puts underwear back by itself, so
// removing it would only loop.
public abstract class VantorelBodyGuard {
  public static func IsBodyItem(item: ItemID) -> Bool {
    let record = ItemID.GetTDBID(item);
    let area = TweakDBInterface.GetItemEquipArea(record);
    if Equals(area, gamedataEquipmentArea.RightArm) || Equals(area, gamedataEquipmentArea.BaseFists)
      || Equals(area, gamedataEquipmentArea.UnderwearBottom) || Equals(area, gamedataEquipmentArea.UnderwearTop) {
      return true;
    }
    if TweakDBInterface.ItemRecordHasPlacementSlot(record, t"AttachmentSlots.RightArm")
      || TweakDBInterface.ItemRecordHasPlacementSlot(record, t"AttachmentSlots.TppHead") {
      return true;
    }
    if TweakDBInterface.ItemRecordHasTag(record, n"base_fists") || TweakDBInterface.ItemRecordHasTag(record, n"Fists") {
      return true;
    }
    return Equals(record, t"Items.w_melee_004__fists_a");
  }
}
