module Vantorel.Story

// A server session is no single-player save: quick save and quick load do nothing, the game
// cannot save after the spawn, and the pause menu offers resume, settings, disconnect and quit.

@wrapMethod(gameuiInGameMenuGameController)
public func HandleQuickSave() {
  if VantorelMP_IsActive() {
    return;
  }
  wrappedMethod();
}

@wrapMethod(gameuiInGameMenuGameController)
public func DelayedHandleQuickLoad() {
  if VantorelMP_IsActive() {
    return;
  }
  wrappedMethod();
}

// The game's own list stays the game's while inactive.
@wrapMethod(PauseMenuGameController)
protected func PopulateMenuItemList() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
    return;
  }
  this.AddMenuItem(GetLocalizedText("UI-Labels-Resume"), n"OnClosePauseMenu");
  this.AddMenuItem(GetLocalizedText("UI-Labels-Settings"), n"OnSwitchToSettings");
  this.AddMenuItem("Отключиться от сервера", n"OnExitGame");
  this.AddMenuItem(GetLocalizedText("UI-Labels-CloseGame"), n"OnExitGame");
  this.RefreshMenuItems();
}

@wrapMethod(PlayerPuppet)
protected cb func OnMakePlayerVisibleAfterSpawn(evt: ref<EndGracePeriodAfterSpawn>) -> Bool {
  let result = wrappedMethod(evt);
  if VantorelMP_IsActive() {
    GameInstance.GetSaveLockSystem(GetGameInstance()).AddSaveLock(n"VantorelRP");
  }
  return result;
}
