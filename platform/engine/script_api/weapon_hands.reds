// How a character's hand holds an item, as its graph reads it (applied as
// "rightHandItemHandling"): item state 2 held, 0 none; the item type's anim-feature index
// (TweakDBInterface.GetItemTypeAnimFeatureIndex).
public native class AnimFeature_EquipUnequipItem extends AnimFeature {
  native let stateTransitionDuration: Float;
  native let itemState: Int32;
  native let itemType: Int32;
  native let firstEquip: Bool;
  native let swapping: Bool;
}
