module Vantorel.Inventory

// Keys 4 and 5 use the consumables of quick slots 4 and 5; keys 1 to 3 stay the game's weapons.
// On the release: the press may still have belonged to a page or menu.
@addMethod(VantorelServerInventory)
protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
  if !Equals(evt.GetAction(), EInputAction.IACT_Release) {
    return false;
  }
  let key = evt.GetKey();
  if Equals(key, EInputKey.IK_4) {
    this.UseQuick(3);
  } else if Equals(key, EInputKey.IK_5) {
    this.UseQuick(4);
  }
  return false;
}

@addMethod(VantorelServerInventory)
private func UseQuick(index: Int32) {
  if !this.ready || this.IsMenuOpen() || index >= ArraySize(this.quick) || this.quick[index] == 0 {
    return;
  }
  this.UseUid(this.quick[index]);
}
