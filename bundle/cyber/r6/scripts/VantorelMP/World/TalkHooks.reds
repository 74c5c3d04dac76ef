module Vantorel.World

// No story talk in a session: no dialogue choices, and neither the player nor Johnny Silverhand
// speaks the game's voice lines.

@wrapMethod(dialogWidgetGameController)
public func UpdateDialogsData(data: DialogChoiceHubs) {
  if !VantorelMP_IsActive() {
    wrappedMethod(data);
    return;
  }
  let none: DialogChoiceHubs;
  wrappedMethod(none);
}

@wrapMethod(GameObject)
public static func PlayVoiceOver(self: ref<GameObject>, voName: CName, debugInitialContext: CName) {
  if VantorelMP_IsActive() && IsDefined(self) && (self.IsPlayer() || VantorelIsJohnny(self)) {
    return;
  }
  wrappedMethod(self, voName, debugInitialContext);
}
