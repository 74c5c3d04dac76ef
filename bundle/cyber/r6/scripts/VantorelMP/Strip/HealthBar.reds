module Vantorel.Strip

// The game's health bar in a session: no RAM bar, and the server's RP level where the game's
// level and experience were.

@addMethod(healthbarWidgetGameController)
public func VantorelStripBar() {
  this.m_ramBar.SetVisible(false);
}

@addMethod(healthbarWidgetGameController)
public func VantorelShowLevel(level: Int32, points: Int32, need: Int32) {
  let progress = 0.0;
  if need > 0 {
    progress = ClampF(Cast<Float>(points) / Cast<Float>(need), 0.0, 1.0);
  }
  this.m_currentLevel = level;
  this.m_levelText.SetText(IntToString(level));
  this.m_nextLevelText.SetText(IntToString(level));
  this.m_expText.SetText(IntToString(points) + "/" + IntToString(need));
  this.m_expLabel.SetText("ОЧКИ");
  this.m_expBar.SetSizeCoefficient(progress);
  this.m_expSpacer.SetSizeCoefficient(1.0 - progress);
  this.m_levelUpArrow.SetOpacity(0.0);
  this.m_levelUpFrame.SetOpacity(0.0);
  this.OnUpdateHealthBarVisibility();
}

@wrapMethod(healthbarWidgetGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if !VantorelMP_IsActive() {
    return result;
  }
  this.VantorelStripBar();
  VantorelBindLevel(this);
  VantorelStripLog("kept: character editor, health, damage and death, driving, shooting and melee, movement, minimap and world map, doors and lifts, NPC health bars, wanted stars, scanner names; cut: experience and street cred, RAM and quickhacks, crafting and upgrades, perks, cyberware menu, journal and codex, notifications, tutorials, scanner hints, stashes and arcades, world loot");
  return result;
}

// The game's level and experience are not the player's here: the RP level stays.
@wrapMethod(healthbarWidgetGameController)
protected cb func OnCharacterLevelUpdated(value: Int32) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(value);
  }
  VantorelBindLevel(this);
  return true;
}

@wrapMethod(healthbarWidgetGameController)
protected cb func OnCharacterLevelCurrentXPUpdated(value: Int32) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(value);
  }
  VantorelBindLevel(this);
  return true;
}

@wrapMethod(healthbarWidgetGameController)
protected cb func OnUpdateHealthBarVisibility() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    this.VantorelStripBar();
  }
  return result;
}

@wrapMethod(healthbarWidgetGameController)
protected cb func OnQuickhacksMemoryPercentUpdate(value: Float) -> Bool {
  let result = wrappedMethod(value);
  if VantorelMP_IsActive() {
    this.VantorelStripBar();
  }
  return result;
}

public func VantorelBindLevel(bar: ref<healthbarWidgetGameController>) {
  let level = VantorelRpLevel.Get(GetGameInstance());
  if IsDefined(level) {
    level.Bind(bar);
  }
}
