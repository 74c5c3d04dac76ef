module Vantorel.Jobs

import Vantorel.Rp.VantorelRpScreen
import Vantorel.WebUI.*

// Which player menu and terminal is open, the page's or the ink one, and where the server's
// answers for them go. A page menu that lost its page without a close event is dropped after
// 1 s without the page's focus, so that F and G work again.
public class VantorelJobMenus {
  private let game: GameInstance;
  private let inkPlayerMenu: ref<VantorelPlayerMenu>;
  private let inkTerminal: ref<VantorelMdtMenu>;
  private let pagePlayerMenu: Bool;
  private let pageTerminal: Bool;
  // The engine time the page last held the focus for an open page menu.
  private let focusSeenAt: Float;

  public static func Create(game: GameInstance) -> ref<VantorelJobMenus> {
    let menus = new VantorelJobMenus();
    menus.game = game;
    return menus;
  }

  public func InkPlayerMenuOpen() -> Bool {
    return IsDefined(this.inkPlayerMenu) && this.inkPlayerMenu.IsOpen();
  }

  public func InkTerminalOpen() -> Bool {
    return IsDefined(this.inkTerminal) && this.inkTerminal.IsOpen();
  }

  public func PagePlayerMenuOpen() -> Bool {
    return this.pagePlayerMenu;
  }

  public func PageTerminalOpen() -> Bool {
    return this.pageTerminal;
  }

  public func TerminalOpen() -> Bool {
    return this.pageTerminal || this.InkTerminalOpen();
  }

  public func AnyOpen() -> Bool {
    return this.pagePlayerMenu || this.pageTerminal || this.InkPlayerMenuOpen() || this.InkTerminalOpen();
  }

  public func PopupsReady() -> Bool {
    let popups = CustomPopupManager.Get(this.game);
    return IsDefined(popups) && popups.IsInitialized();
  }

  // Nothing happens while a page terminal is open.
  public func OpenTerminal(mode: String, tab: String, faction: String) {
    if this.pageTerminal {
      return;
    }
    if VantorelUI_IsReady() {
      VantorelUI_Emit("mdt:open", "{\"mode\":" + VantorelJson.Quote(mode) + ",\"tab\":" + VantorelJson.Quote(tab) + ",\"faction\":" + VantorelJson.Quote(faction) + "}");
      VantorelUI_SetFocus(true);
      this.pageTerminal = true;
      this.focusSeenAt = this.Now();
      return;
    }
    this.inkTerminal = VantorelMdtMenu.Open(this.game, mode, tab, faction);
  }

  public func OpenPlayerMenu(target: ref<VantorelNearPlayer>, kind: String, duty: Bool) {
    if VantorelUI_IsReady() {
      VantorelUI_Emit("pmenu:open", VantorelJobsWeb.PlayerJson(target, kind, duty));
      VantorelUI_SetFocus(true);
      this.pagePlayerMenu = true;
      this.focusSeenAt = this.Now();
      return;
    }
    this.inkPlayerMenu = VantorelPlayerMenu.Open(this.game, target, kind, duty);
  }

  public func ForgetPagePlayerMenu() {
    this.pagePlayerMenu = false;
  }

  public func ForgetPageTerminal() {
    this.pageTerminal = false;
  }

  // "MDT|…", "FAC|…" and "STASH|…" for the open terminal.
  public func Data(text: String) {
    if this.pageTerminal {
      VantorelUI_Emit("mdt:data", VantorelJobsWeb.DataJson(text));
      return;
    }
    if this.InkTerminalOpen() {
      this.inkTerminal.OnData(text);
    }
  }

  // "FRISK|…" for the open player menu.
  public func Frisk(text: String) {
    if this.pagePlayerMenu {
      VantorelUI_Emit("pmenu:frisk", VantorelJobsWeb.FriskJson(text));
      return;
    }
    if this.InkPlayerMenuOpen() {
      this.inkPlayerMenu.OnFrisk(text);
    }
  }

  // A page menu open without the page's focus for more than 1 s is forgotten, and the page told.
  public func CheckPageFocus() {
    if !this.pagePlayerMenu && !this.pageTerminal {
      return;
    }
    let now = this.Now();
    if VantorelUI_IsFocused() {
      this.focusSeenAt = now;
      return;
    }
    if now - this.focusSeenAt <= 1.0 {
      return;
    }
    if this.pagePlayerMenu {
      this.pagePlayerMenu = false;
      VantorelUI_Emit("pmenu:close", "{}");
    }
    if this.pageTerminal {
      this.pageTerminal = false;
      VantorelUI_Emit("mdt:close", "{}");
    }
  }

  private func Now() -> Float {
    return VantorelRpScreen.Now(this.game);
  }
}
