module Vantorel.Network.Managers

// How a character's graph holds an item in the right hand: the features, inputs and wrappers of
// the item's type switched on or off together. Only for records with an item type.
public func VantorelHandPose(puppet: ref<ScriptedPuppet>, record: TweakDBID, on: Bool) {
  let itemType = TweakDBInterface.GetItemTypeName(record);
  if !IsDefined(puppet) || Equals(itemType, n"None") {
    return;
  }
  let weight = on ? 1.0 : 0.0;
  let handling = new AnimFeature_EquipUnequipItem();
  handling.stateTransitionDuration = 0.0;
  handling.itemState = on ? 2 : 0;
  handling.itemType = TweakDBInterface.GetItemTypeAnimFeatureIndex(record);
  handling.firstEquip = false;
  handling.swapping = false;
  let anim = puppet.GetAnimationControllerComponent();
  if IsDefined(anim) {
    anim.ApplyFeature(n"rightHandItemHandling", handling);
    anim.SetInputFloat(n"has_right_weapon", weight);
  }
  // The game's AI actions name an item's own wrapper after its type.
  let wrappers: array<CName>;
  ArrayPush(wrappers, n"WeaponRight");
  ArrayPush(wrappers, itemType);
  if TweakDBInterface.ItemRecordHasTag(record, n"MeleeWeapon") {
    ArrayPush(wrappers, n"MeleeWeapon");
  } else {
    if TweakDBInterface.ItemRecordHasTag(record, n"RangedWeapon") {
      ArrayPush(wrappers, n"RangedWeapon");
    }
  }
  ArrayPush(wrappers, n"combatLocomotion");
  for wrapper in wrappers {
    AnimationControllerComponent.SetAnimWrapperWeightOnOwnerAndItems(puppet, wrapper, weight);
  }
}
