module Vantorel.Characters

import Vantorel.Inventory.VantorelInventory

// Entering and leaving the stage, the chosen character's fresh start, and the character the
// screens show on the preview figure.

// The stage behind the screen: the player waits on a city vista, invulnerable, with the
// preview figure; see StageFlow.reds.
@addMethod(VantorelCharacterSystem)
public func EnterStage() {
  if this.stageActive {
    return;
  }
  this.StartStage();
}

// The chosen character goes to a street spawn point after a fresh start.
@addMethod(VantorelCharacterSystem)
public func LeaveStage() {
  if !this.stageActive {
    return;
  }
  this.EndStage();
}

// The chosen character starts anew, with the server's items and a fresh character's
// progression; the game's notices of it stay away for 5 s.
@addMethod(VantorelCharacterSystem)
private func FreshStart() {
  this.quietUntil = this.Now() + 5.0;
  VantorelInventory.Wipe(this.GetGameInstance());
  VantorelResetProgression(this.GetGameInstance());
}

// The character the screens show; a figure on the stage is rebuilt for one with a saved look.
@addMethod(VantorelCharacterSystem)
public func PreviewCharacter(character: ref<VantorelCharacter>) {
  this.shown = character;
  if this.previewOn && IsDefined(character) && (!Equals(character.appearance, "") || !Equals(character.body, "")) {
    this.Schedule(n"previewrebuild", 1.5);
  }
}

@addMethod(VantorelCharacterSystem)
public func GetShown() -> ref<VantorelCharacter> {
  return this.shown;
}

// The preview figure turns with the player's drag.
@addMethod(VantorelCharacterSystem)
public func RotatePreview(degrees: Float) {
  this.previewYaw += degrees;
  this.TurnFigure(degrees);
}

@addMethod(VantorelCharacterSystem)
public func PreviewYaw() -> Float {
  return this.previewYaw;
}

// The saved look goes back on the player through the game's editor, hidden, once he stands.
@addMethod(VantorelCharacterSystem)
private func StartLookPass() {
  this.lookState = 0;
  this.BeginLookWait();
}
