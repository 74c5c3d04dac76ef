module Vantorel.Inventory

import Vantorel.WebUI.*
import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Rp.VantorelHudGame

// Which inventory screen opens, and its life: the web page over the world, or the game's own
// inventory screen as the host of the page or of the ink menu, so that its figure of the
// character stays visible.
public class VantorelInventoryScreens {
  public let system: wref<VantorelServerInventory>;
  private let webOpen: Bool;
  private let menu: ref<VantorelInventoryMenu>;
  private let host: wref<gameuiInventoryGameController>;
  private let preview: wref<inkPreviewGameController>;
  private let tab: String;
  // Switched off by the server.
  private let webOff: Bool;
  // Switched off by the page's classic button, for the rest of the session.
  private let classic: Bool;
  // Each opening and close makes the timers of the last one stale.
  private let serial: Int32;

  public static func Create(system: ref<VantorelServerInventory>) -> ref<VantorelInventoryScreens> {
    let screens = new VantorelInventoryScreens();
    screens.system = system;
    screens.tab = "ground";
    return screens;
  }

  public func IsOpen() -> Bool {
    return this.webOpen || IsDefined(this.menu);
  }

  public func IsWebOpen() -> Bool {
    return this.webOpen;
  }

  public func Tab() -> String {
    return this.tab;
  }

  public func SetTab(tab: String) {
    this.tab = tab;
  }

  public func Serial() -> Int32 {
    return this.serial;
  }

  public func SetWebEnabled(on: Bool) {
    this.webOff = !on;
  }

  // The page may be shown: not switched off and loaded.
  public func WebUsable() -> Bool {
    return !this.webOff && !this.classic && VantorelUI_IsReady();
  }

  // The server sent the player's stacks (STATE) or the open container (CONT).
  public func OnState() {
    if this.webOpen {
      VantorelUI_Emit("inv:update", VantorelInventoryJson.State(this.system));
    }
    if IsDefined(this.menu) {
      this.menu.Refresh();
    }
  }

  public func OnCont() {
    if this.webOpen {
      VantorelUI_Emit("inv:update", VantorelInventoryJson.Cont(this.system));
    }
    if IsDefined(this.menu) {
      this.menu.Refresh();
    }
  }

  // A message or a refusal for the player; true when an open screen showed it.
  public func ShowMessage(text: String) -> Bool {
    if this.webOpen {
      VantorelUI_Emit("inv:msg", VantorelInventoryJson.Text(text));
      return true;
    }
    if IsDefined(this.menu) {
      this.menu.ShowStatus(text);
      return true;
    }
    return false;
  }

  public func Open(tab: String) {
    if this.IsOpen() || !this.system.IsReady() || !this.CanShow() {
      return;
    }
    this.tab = StrLen(tab) > 0 ? tab : "ground";
    if IsDefined(this.host) {
      if this.WebUsable() {
        this.OpenWeb(true);
      } else {
        this.OpenMenu();
      }
      return;
    }
    if this.WebUsable() {
      this.OpenWeb(false);
      return;
    }
    let start = new StartHubMenuEvent();
    start.SetStartMenu(n"inventory_screen");
    GameInstance.GetUISystem(this.Game()).QueueEvent(start);
  }

  // The popups are up, a character plays, the player lives and no other page app has the focus.
  private func CanShow() -> Bool {
    let game = this.Game();
    let popups = CustomPopupManager.Get(game);
    let characters = VantorelCharacterSystem.Get(game);
    let player = GetPlayer(game);
    return IsDefined(popups) && popups.IsInitialized() && IsDefined(characters) && characters.IsPlaying()
      && IsDefined(player) && !player.IsDead() && !VantorelUI_IsFocused();
  }

  private func OpenWeb(hosted: Bool) {
    this.webOpen = true;
    this.serial += 1;
    VantorelUI_Emit("inv:open", VantorelInventoryJson.Opening(this.system, this.tab, this.Who(), hosted));
    VantorelUI_SetFocus(true);
    this.Request();
    if !hosted {
      VantorelInventoryStep.After(this, n"check", 0.5);
    }
  }

  private func OpenMenu() {
    this.serial += 1;
    this.menu = VantorelInventoryMenu.Create(this.system, this.tab);
    GameInstance.GetUISystem(this.Game()).QueueEvent(ShowCustomPopupEvent.Create(this.menu));
    this.Request();
  }

  private func Request() {
    this.system.SendRaw("INV|STATE");
    this.system.SendRaw("INV|OPEN|" + VantorelInventoryScreens.ServerTab(this.tab));
  }

  // The two fixed words, then the playing character's full name and public id.
  private func Who() -> array<String> {
    let who = ["Vantorel RP", "Night City"];
    let characters = VantorelCharacterSystem.Get(this.Game());
    let character = IsDefined(characters) ? characters.GetSelected() : null;
    if IsDefined(character) {
      ArrayPush(who, character.FullName());
      ArrayPush(who, "ID " + character.PublicIdText());
    }
    return who;
  }

  public static func ServerTab(tab: String) -> String {
    return Equals(tab, "player") ? "player:near" : tab;
  }

  // Closes whichever screen is open; the page is told, as the game closed it.
  public func Close() {
    if this.webOpen {
      this.CloseWeb(true);
      return;
    }
    if IsDefined(this.menu) {
      let menu = this.menu;
      this.MenuClosed(menu);
      menu.Dismiss();
    }
  }

  // The page closed itself: it needs no word back.
  public func ClosedByPage() {
    if this.webOpen {
      this.CloseWeb(false);
    }
  }

  private func CloseWeb(tellPage: Bool) {
    this.webOpen = false;
    this.serial += 1;
    if tellPage {
      VantorelUI_Emit("inv:close", "{}");
    }
    VantorelUI_SetFocus(false);
    this.system.SendRaw("INV|CLOSE");
    this.CloseHost();
  }

  // The ink menu went away: its host goes with it and the server hears of it.
  public func MenuClosed(menu: ref<VantorelInventoryMenu>) {
    if this.menu != menu {
      return;
    }
    this.menu = null;
    this.serial += 1;
    this.system.SendRaw("INV|CLOSE");
    this.CloseHost();
  }

  private func CloseHost() {
    let host = this.host;
    this.host = null;
    this.preview = null;
    if IsDefined(host) {
      host.VantorelCloseScreen();
      GameInstance.GetUISystem(this.Game()).QueueEvent(new ForceCloseHubMenuEvent());
    }
  }

  // The game's inventory screen reported its user data: it hides its page and hosts ours.
  public func OnHostReady(host: ref<gameuiInventoryGameController>) {
    this.host = host;
    if this.WebUsable() {
      host.GetRootWidget().SetVisible(false);
    } else {
      VantorelInventoryHost.KeepFigure(host.GetRootCompoundWidget());
    }
    VantorelInventoryStep.After(this, n"open", 0.3);
  }

  // The game's inventory screen is closing: what it hosted closes with it.
  public func OnHostGone(host: ref<gameuiInventoryGameController>) {
    if this.host != host {
      return;
    }
    this.host = null;
    this.preview = null;
    if this.webOpen {
      this.CloseWeb(true);
    }
    if IsDefined(this.menu) {
      let menu = this.menu;
      this.MenuClosed(menu);
      menu.Dismiss();
    }
  }

  public func OnPreview(preview: ref<inkPreviewGameController>) {
    this.preview = preview;
  }

  public func RotateFigure(degrees: Float) {
    if IsDefined(this.preview) {
      this.preview.Rotate(degrees * 0.6);
    }
  }

  public func Step(step: CName, serial: Int32) {
    if serial != this.serial {
      return;
    }
    if Equals(step, n"open") {
      this.Open(this.tab);
    } else {
      this.Check();
    }
  }

  // The web inventory over the world closes itself on focus loss, death and any game menu.
  private func Check() {
    if !this.webOpen || IsDefined(this.host) {
      return;
    }
    let player = GetPlayer(this.Game());
    if !VantorelUI_IsFocused() || !IsDefined(player) || player.IsDead() || VantorelHudGame.InMenu(this.Game()) {
      this.CloseWeb(true);
      return;
    }
    VantorelInventoryStep.After(this, n"check", 0.5);
  }

  // The page's classic button: the web inventory stays off and the ink menu opens.
  public func SwitchToClassic() {
    this.classic = true;
    if this.webOpen {
      this.CloseWeb(false);
    }
    VantorelInventoryStep.After(this, n"open", 0.3);
  }

  public func Log(text: String) {
    this.system.Log(text);
  }

  public func Game() -> GameInstance {
    return this.system.GetGameInstance();
  }

  public func OnWeb(event: String, payload: String) {
    if !this.webOpen {
      return;
    }
    VantorelInventoryPage.Handle(this, event, payload);
  }
}

public class VantorelInventoryStep extends DelayCallback {
  private let screens: wref<VantorelInventoryScreens>;
  private let step: CName;
  private let serial: Int32;

  public static func After(screens: ref<VantorelInventoryScreens>, step: CName, seconds: Float) {
    let timer = new VantorelInventoryStep();
    timer.screens = screens;
    timer.step = step;
    timer.serial = screens.Serial();
    GameInstance.GetDelaySystem(screens.Game()).DelayCallback(timer, seconds, false);
  }

  public func Call() {
    if IsDefined(this.screens) {
      this.screens.Step(this.step, this.serial);
    }
  }
}
