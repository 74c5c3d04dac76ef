module Vantorel.Characters

import Vantorel.WebUI.*

// The character screen's opening, its watchdog and its closing: the ink popup always, the web
// twin above it while the page serves.

// Opening the screen: the spawned player waits 1.5 s for it; once a character plays, a later
// spawn only restores the volume.
@addMethod(VantorelCharacterSystem)
public func OnPlayerSpawned() {
  this.Schedule(n"volume", 15.0);
  if this.IsPlaying() {
    return;
  }
  this.openAttempts = 0;
  this.gaveUp = false;
  this.Schedule(n"open", 1.5);
}

@addMethod(VantorelCharacterSystem)
private func TryOpen() {
  if this.IsPlaying() || this.inEditor {
    return;
  }
  let game = this.GetGameInstance();
  let net = GameInstance.GetNetworkGameSystem();
  let popups = CustomPopupManager.Get(game);
  if !IsDefined(net) || !net.FullyConnected || !IsDefined(GetPlayer(game)) || !IsDefined(popups) || !popups.IsInitialized() {
    this.openAttempts += 1;
    if this.openAttempts % 10 == 1 {
      this.Log("waiting for the session, the player and the popups, attempt " + IntToString(this.openAttempts));
    }
    if this.openAttempts >= 120 {
      this.Log("gave up waiting, no character screen");
      return;
    }
    this.Schedule(n"open", 0.5);
    return;
  }
  if !IsDefined(this.screen) {
    this.OpenScreen();
    this.Schedule(n"watchdog", 15.0);
    this.EnterStage();
  }
  this.RequestList();
}

// A screen that did not show, or a list that did not come: the player enters with the first
// character rather than stand on the stage.
@addMethod(VantorelCharacterSystem)
private func Watchdog() {
  if this.IsPlaying() || this.inEditor || this.gaveUp {
    return;
  }
  if this.screenShown && this.listReceived {
    return;
  }
  this.gaveUp = true;
  this.Log("the character screen did not show or the list did not come, entering with the first character");
  this.CloseScreen();
  this.LeaveStage();
  if ArraySize(this.characters) > 0 {
    this.RequestSelect(this.characters[0].id);
  }
  this.Notify("Экран персонажа не открылся. Перезайдите на сервер, если не видите себя в городе", 8.0);
}

// The ink popup, drawn by itself or left empty under the web twin when the page can serve:
// the popup keeps the game's input away from the world either way.
@addMethod(VantorelCharacterSystem)
private func OpenScreen() {
  this.screen = VantorelCharacterScreen.Create(this);
  this.screenShown = false;
  this.deleteArmed = -1;
  if this.WebAllowed() {
    this.OpenWeb();
  }
  GameInstance.GetUISystem(this.GetGameInstance()).QueueEvent(ShowCustomPopupEvent.Create(this.screen));
}

@addMethod(VantorelCharacterSystem)
private func WebAllowed() -> Bool {
  let net = GameInstance.GetNetworkGameSystem();
  return IsDefined(net) && net.ConfigNumber("webui", 1.0) > 0.5 && !this.webGaveUp && VantorelUI_IsReady();
}

// The page did not say it was shown: the ink screen takes over a second later, for the rest
// of the session.
@addMethod(VantorelCharacterSystem)
public func OnWebUnanswered() {
  this.webGaveUp = true;
  this.Log("the character page did not answer, the ink screen takes over");
  this.CloseScreen();
  this.Schedule(n"open", 1.0);
}

@addMethod(VantorelCharacterSystem)
public func IsWebScreen() -> Bool {
  return IsDefined(this.page);
}

@addMethod(VantorelCharacterSystem)
private func CloseScreen() {
  let screen = this.screen;
  this.screen = null;
  this.screenShown = false;
  this.ClosePage();
  if IsDefined(screen) {
    screen.Dismiss();
  }
}

@addMethod(VantorelCharacterSystem)
private func ClosePage() {
  let page = this.page;
  this.page = null;
  if IsDefined(page) {
    page.Close();
  }
}

// The open screen draws the new state: the page gets it, or the ink popup redraws.
@addMethod(VantorelCharacterSystem)
private func ShowScreen() {
  if IsDefined(this.page) {
    this.page.Data();
  } else if IsDefined(this.screen) {
    this.screen.Refresh();
  }
}

@addMethod(VantorelCharacterSystem)
public func OnScreenShown(screen: ref<VantorelCharacterScreen>) {
  if this.screen == screen {
    this.screenShown = true;
  }
}

@addMethod(VantorelCharacterSystem)
public func OnScreenClosed(screen: ref<VantorelCharacterScreen>) {
  this.MirrorScreenGone();
  if this.screen == screen {
    this.screen = null;
    this.screenShown = false;
    this.ClosePage();
  }
}
