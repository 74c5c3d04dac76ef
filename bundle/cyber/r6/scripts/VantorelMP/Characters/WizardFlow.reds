module Vantorel.Characters

import Vantorel.Network.Managers.VantorelAvatarCapture

// The creation wizard's steps and the requests both screens send: list, create, delete and select.

// The wizard's last step, the game's appearance editor.
@addMethod(VantorelCharacterSystem)
public func OpenMirror() {
  this.formStep = 3;
  this.BeginMirror();
}

// The editor was not entered 4 s after the request: the character gets the base look.
@addMethod(VantorelCharacterSystem)
private func EditorCheck() {
  if !this.inEditor || this.lookMirror || this.mirrorEntered || this.Now() - this.mirrorAskedAt < 3.9 {
    return;
  }
  this.inEditor = false;
  this.mirrorRequested = false;
  this.draftAppearance = "";
  this.RequestCreate();
  this.Notify("Редактор внешности не открылся, персонаж создан с базовой внешностью", 6.0);
  this.TryOpen();
}

// "New": an empty draft in an open form, while the account has a free slot.
@addMethod(VantorelCharacterSystem)
public func NewCharacter() -> Bool {
  if ArraySize(this.characters) >= this.maxSlots {
    return false;
  }
  this.ResetDraft();
  this.formOpen = true;
  return true;
}

@addMethod(VantorelCharacterSystem)
public func ResetDraft() {
  this.draftName = "";
  this.draftSurname = "";
  this.draftFemale = false;
  this.draftBackstory = "";
  this.draftAppearance = "";
  this.draftOrigin = "";
  this.formStep = 1;
  this.lastError = "";
}

// The wizard's Next: the names on step 1, the origin on step 2 (which opens the editor).
@addMethod(VantorelCharacterSystem)
public func WizardNext() -> Bool {
  if this.formStep <= 1 {
    if !VantorelCharacterRules.NameFits(this.draftName) || !VantorelCharacterRules.NameFits(this.draftSurname) {
      this.lastError = VantorelCharacterRules.NameError();
      return false;
    }
    this.lastError = "";
    this.formStep = 2;
    return true;
  }
  if !VantorelOrigins.IsOrigin(this.draftOrigin) {
    this.lastError = VantorelCharacterRules.OriginError();
    return false;
  }
  this.lastError = "";
  this.OpenMirror();
  return true;
}

// The wizard's Back: one step back, or to the list from step 1.
@addMethod(VantorelCharacterSystem)
public func WizardBack() {
  if this.formStep <= 1 {
    this.formOpen = false;
    return;
  }
  this.formStep -= 1;
}

@addMethod(VantorelCharacterSystem)
public func RequestList() {
  this.waitingList = true;
  this.Send("LIST");
}

@addMethod(VantorelCharacterSystem)
public func RequestCreate() {
  let game = this.GetGameInstance();
  let net = GameInstance.GetNetworkGameSystem();
  let player = GetPlayer(game);
  let body = "";
  if IsDefined(net) && IsDefined(player) {
    body = VantorelAvatarCapture.CaptureLook(net, player);
    if Equals(body, "") {
      body = VantorelAvatarCapture.Capture(net, player);
    }
  }
  this.draftCreating = true;
  this.Send(VantorelCharacterRules.CreateText(this.draftName, this.draftSurname, this.draftFemale, this.draftBackstory,
    this.Framed("appearance", this.draftAppearance), this.draftOrigin, this.Framed("body", body)));
}

// A field with a separator inside would break the CREATE record: it goes empty instead.
@addMethod(VantorelCharacterSystem)
private func Framed(what: String, field: String) -> String {
  if VantorelCharacterRules.Framable(field) {
    return field;
  }
  this.Log("the " + what + " holds a field or record separator and is sent empty");
  return "";
}

// The first press only arms the deletion; a second press on the same character sends it. A
// record whose id was no number (-1, the value of no armed delete) names nothing to delete. The
// arm's warning is the list's status, not an error: the form never shows it.
@addMethod(VantorelCharacterSystem)
public func RequestDelete(id: Int32) -> Bool {
  if id < 0 {
    return false;
  }
  if this.deleteArmed != id {
    this.deleteArmed = id;
    this.lastError = "";
    return false;
  }
  this.deleteArmed = -1;
  this.lastError = "";
  this.Send("DELETE|" + IntToString(id));
  return true;
}

// Another character chosen: a delete armed for the earlier one must be armed again.
@addMethod(VantorelCharacterSystem)
public func DisarmDelete() {
  if this.deleteArmed == -1 {
    return;
  }
  this.deleteArmed = -1;
  this.lastError = "";
}

@addMethod(VantorelCharacterSystem)
public func IsDeleteArmed(id: Int32) -> Bool {
  return this.deleteArmed == id;
}

// The list's status while a delete is armed; empty while none is.
@addMethod(VantorelCharacterSystem)
public func DeleteWarning() -> String {
  return this.deleteArmed == -1 ? "" : "Удаление нельзя отменить";
}

@addMethod(VantorelCharacterSystem)
public func RequestSelect(id: Int32) {
  this.Send("SELECT|" + IntToString(id));
}
