module Vantorel.Characters

import Vantorel.World.VantorelNumbers

// The web twin of the character screen: the list view it opens on and the page's commands.

@addMethod(VantorelCharacterSystem)
private func OpenWeb() {
  this.webConfirm = false;
  if this.formOpen {
    this.formStep = Max(this.formStep, 1);
  } else {
    this.PrepareWebList();
  }
  this.page = VantorelCharacterPage.Open(this);
}

// The card of the character just created, else the chosen one while it is still in the list.
@addMethod(VantorelCharacterSystem)
private func PrepareWebList() {
  let i = 0;
  while IsDefined(this.lastCreated) && i < ArraySize(this.characters) {
    if this.characters[i].id == this.lastCreated.id {
      this.webSlot = i;
    }
    i += 1;
  }
  if this.webSlot < 0 || this.webSlot >= ArraySize(this.characters) {
    this.webSlot = 0;
  }
  this.webStatus = "";
  this.webNeutral = false;
}

// A page command of this system's group: the whole event name and the payload. The list's
// commands act only while the form is closed, the form's only while it is open. Each accepted
// press clicks, except typing, turning and Back; each change is sent back to the page.
@addMethod(VantorelCharacterSystem)
public func OnWeb(event: String, payload: String) {
  let list = !this.formOpen;
  if Equals(event, "chars:shown") {
    if IsDefined(this.page) {
      this.page.Acknowledge();
    }
    return;
  }
  if Equals(event, "chars:turn") {
    // Only a plain number: "nan" or "inf" would spin the figure away.
    if VantorelNumbers.IsNumber(payload) {
      this.RotatePreview(StringToFloat(payload) * 0.6);
    }
    return;
  }
  if Equals(event, "chars:quit") {
    this.Press();
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.QuitGame();
    }
    return;
  }
  if list && Equals(event, "chars:pick") {
    this.WebPick(VantorelCharacter.Number(payload, -1));
  } else if list && Equals(event, "chars:play") {
    this.WebPlay(VantorelCharacter.Number(payload, -1));
  } else if list && Equals(event, "chars:delete") {
    this.WebDelete(VantorelCharacter.Number(payload, -1));
  } else if !list && Equals(event, "chars:draft") {
    this.TakeDraft(payload);
    this.ShowScreen();
  } else if !list && Equals(event, "chars:body") {
    this.Press();
    this.draftFemale = Equals(payload, "f");
    this.ShowScreen();
  } else if !list && Equals(event, "chars:origin") && VantorelOrigins.IsOrigin(payload) {
    this.Press();
    this.draftOrigin = payload;
    this.lastError = "";
    this.ShowScreen();
  } else if !list && Equals(event, "chars:back") {
    this.WizardBack();
    this.ShowScreen();
  } else if !list && Equals(event, "chars:next") {
    this.Press();
    this.WizardNext();
    this.ShowScreen();
  }
}

// A character card is chosen; an empty one opens the form while the account has a free slot,
// and with none only redraws.
@addMethod(VantorelCharacterSystem)
private func WebPick(slot: Int32) {
  if slot < 0 {
    return;
  }
  if slot >= ArraySize(this.characters) {
    if ArraySize(this.characters) < this.maxSlots {
      this.Press();
      this.formOpen = true;
      this.formStep = Max(this.formStep, 1);
    }
    this.ShowScreen();
    return;
  }
  this.Press();
  this.webSlot = slot;
  this.webConfirm = false;
  this.DisarmDelete();
  this.webStatus = "";
  this.webNeutral = false;
  this.PreviewCharacter(this.characters[slot]);
  this.ShowScreen();
}

@addMethod(VantorelCharacterSystem)
private func WebPlay(slot: Int32) {
  if slot < 0 || slot >= ArraySize(this.characters) {
    return;
  }
  this.Press();
  this.webStatus = "Вход в город…";
  this.webNeutral = true;
  this.RequestSelect(this.characters[slot].id);
  this.ShowScreen();
}

// The first press arms the card (a press on another card moves the arm); a second press on
// the armed card deletes.
@addMethod(VantorelCharacterSystem)
private func WebDelete(slot: Int32) {
  if slot < 0 || slot >= ArraySize(this.characters) {
    return;
  }
  this.Press();
  let character = this.characters[slot];
  if this.RequestDelete(character.id) {
    this.webConfirm = false;
    this.webStatus = "";
  } else {
    this.webSlot = slot;
    this.webConfirm = true;
    this.webStatus = this.DeleteWarning();
    this.PreviewCharacter(character);
  }
  this.webNeutral = false;
  this.ShowScreen();
}

@addMethod(VantorelCharacterSystem)
private func Press() {
  GameInstance.GetAudioSystem(this.GetGameInstance()).Play(n"ui_menu_onpress");
}

// The page's draft: the name and the surname on the first two lines, the backstory (its own
// line breaks kept) after them.
@addMethod(VantorelCharacterSystem)
private func TakeDraft(text: String) {
  let lines = StrSplit(text, "\n");
  let count = ArraySize(lines);
  this.draftName = count > 0 ? lines[0] : "";
  this.draftSurname = count > 1 ? lines[1] : "";
  let backstory = "";
  let i = 2;
  while i < count {
    backstory = i == 2 ? lines[i] : backstory + "\n" + lines[i];
    i += 1;
  }
  this.draftBackstory = backstory;
}
