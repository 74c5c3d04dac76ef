module Vantorel.Characters

import Vantorel.Phone.VantorelPhone

// The server's answers about characters: the list, a refusal, a creation and the choice that
// starts play; the autoplay slot waits here for the list and a screen.

// The character just created has come in a list: the next list that differs from it ends the
// creation's status and card choice.
@addField(VantorelCharacterSystem)
private let createdListed: Bool;

@addMethod(VantorelCharacterSystem)
private func OnWalk(style: String) {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.SetSlowWalk(Equals(style, "normal"));
  }
  VantorelPhone.OnWalkStyle(this.GetGameInstance());
}

@addMethod(VantorelCharacterSystem)
private func OnAnswer(answer: ref<VantorelCharacterAnswer>) {
  if !IsDefined(answer) {
    return;
  }
  if Equals(answer.kind, "LIST") {
    this.OnList(answer.MaxSlots(), answer.Characters());
  } else if Equals(answer.kind, "ERROR") {
    this.OnError(answer.Message());
  } else if Equals(answer.kind, "CREATED") {
    this.OnCreated(answer.Character());
  } else if Equals(answer.kind, "SELECTED") {
    this.OnSelected(answer.Character());
  }
}

@addMethod(VantorelCharacterSystem)
private func OnList(maxSlots: Int32, characters: array<ref<VantorelCharacter>>) {
  this.EndCreationOnChange(characters);
  this.maxSlots = maxSlots;
  this.characters = characters;
  this.waitingList = false;
  this.listReceived = true;
  if this.draftCreating {
    this.draftCreating = false;
    this.formOpen = false;
    this.ResetDraft();
  }
  if !IsDefined(this.shown) && ArraySize(characters) > 0 {
    this.PreviewCharacter(characters[0]);
  }
  if IsDefined(this.page) && !this.formOpen {
    this.PrepareWebList();
  }
  this.ShowScreen();
  this.TryAutoplay();
}

// A list re-sent as it was (the screen reopened) keeps the creation's status; a changed one (a
// deletion, another creation) ends it, else it would stay for the rest of the session.
@addMethod(VantorelCharacterSystem)
private func EndCreationOnChange(characters: array<ref<VantorelCharacter>>) {
  if this.createdListed && !this.SameIds(this.characters, characters) {
    this.lastCreated = null;
  }
  this.createdListed = IsDefined(this.lastCreated) && this.HasCharacter(characters, this.lastCreated.id);
}

@addMethod(VantorelCharacterSystem)
private func SameIds(a: array<ref<VantorelCharacter>>, b: array<ref<VantorelCharacter>>) -> Bool {
  if ArraySize(a) != ArraySize(b) {
    return false;
  }
  let i = 0;
  while i < ArraySize(a) {
    if a[i].id != b[i].id {
      return false;
    }
    i += 1;
  }
  return true;
}

@addMethod(VantorelCharacterSystem)
private func HasCharacter(characters: array<ref<VantorelCharacter>>, id: Int32) -> Bool {
  for character in characters {
    if character.id == id {
      return true;
    }
  }
  return false;
}

@addMethod(VantorelCharacterSystem)
private func OnError(message: String) {
  this.lastError = message;
  this.webStatus = message;
  this.webNeutral = false;
  if this.draftCreating {
    this.draftCreating = false;
    this.formStep = 1;
    this.formOpen = true;
  }
  this.ShowScreen();
}

@addMethod(VantorelCharacterSystem)
private func OnCreated(character: ref<VantorelCharacter>) {
  if !IsDefined(character) {
    return;
  }
  this.lastCreated = character;
  this.createdListed = false;
  this.PreviewCharacter(character);
  this.Notify("Персонаж создан. Ваш ID: " + character.PublicIdText(), 6.0);
}

@addMethod(VantorelCharacterSystem)
private func OnSelected(character: ref<VantorelCharacter>) {
  if !IsDefined(character) {
    return;
  }
  this.selected = character;
  this.CloseScreen();
  this.LeaveStage();
  this.lookState = 0;
  let net = GameInstance.GetNetworkGameSystem();
  if !Equals(character.appearance, "") && IsDefined(net) && net.LookRestore() {
    this.StartLookPass();
  } else {
    this.lookState = Equals(character.appearance, "") ? 1 : 2;
  }
  VantorelStoryGuard.Start(this.GetGameInstance());
  this.Notify("Добро пожаловать в Найт-Сити, " + character.FullName(), 5.0);
}

@addMethod(VantorelCharacterSystem)
private func TryAutoplay() {
  let slot = this.autoplaySlot;
  if slot <= 0 {
    return;
  }
  if this.IsPlaying() {
    this.autoplaySlot = 0;
    return;
  }
  if !this.listReceived || !IsDefined(this.screen) {
    return;
  }
  this.autoplaySlot = 0;
  if slot > ArraySize(this.characters) {
    this.Log("autoplay slot " + IntToString(slot) + " is beyond the list of " + IntToString(ArraySize(this.characters)) + ", dropped");
    return;
  }
  this.RequestSelect(this.characters[slot - 1].id);
}
