module Vantorel.Strip

// The HUD's parts of the game's progression, notices, hints and quickhacks stay hidden in a session.

@wrapMethod(netChargesWidgetGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(NetRunnerChargesGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(QuestListGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(QuestUpdateGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(ScannerHintInkGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(LevelUpGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(CharacterLevelUpGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(NewCodexEntryGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(ShardNotificationController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(TutorialMainController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(JournalNotificationQueue)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(QuickhacksListGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

// A hidden tutorial closes at once, so that it never holds the pause or the input.
@wrapMethod(TutorialPopupGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
    this.CloseTutorial();
  }
  return result;
}

@wrapMethod(ItemsNotificationQueue)
protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
  let result = wrappedMethod(playerPuppet);
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(ProgressionWidgetGameController)
protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
  let result = wrappedMethod(playerPuppet);
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(LevelUpNotificationQueue)
protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
  let result = wrappedMethod(playerPuppet);
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}

// The wheel never opens and nothing uploads.
@wrapMethod(QuickhacksListGameController)
protected cb func OnQuickhackStarted(started: Bool) -> Bool {
  if VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod(started);
}

@wrapMethod(QuickhacksListGameController)
private func ApplyQuickHack() -> Bool {
  if VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod();
}
