module Vantorel.Characters

import Vantorel.WebUI.*

// The character screen's web twin: the `chars` page above an empty ink popup. It hands the page
// the state, and gives the page up when it does not answer within 2 s (the system then falls
// back to the ink screen for the session).
public class VantorelCharacterPage {
  private let system: wref<VantorelCharacterSystem>;
  private let open: Bool;
  // The page said "chars:shown".
  private let acknowledged: Bool;
  private let checks: Int32;

  public static func Open(system: ref<VantorelCharacterSystem>) -> ref<VantorelCharacterPage> {
    let page = new VantorelCharacterPage();
    page.system = system;
    page.open = true;
    VantorelUI_Emit("chars:open", VantorelCharacterWeb.State(system));
    page.ArmCheck(system.GetGameInstance());
    return page;
  }

  public func Acknowledge() {
    this.acknowledged = true;
  }

  public func Data() {
    let system = this.system;
    if this.open && IsDefined(system) {
      VantorelUI_Emit("chars:data", VantorelCharacterWeb.State(system));
    }
  }

  public func Close() {
    if !this.open {
      return;
    }
    this.open = false;
    VantorelUI_Emit("chars:close", "{}");
    VantorelUI_SetFocus(false);
  }

  // Every 0.5 s: an unanswered page is given up at the 4th check; an answered one that lost the
  // focus (reloaded, or another menu closed over it) is opened again every second check.
  public func Check() {
    let system = this.system;
    if !this.open || !IsDefined(system) {
      return;
    }
    this.checks += 1;
    if !this.acknowledged {
      if this.checks >= 4 {
        system.OnWebUnanswered();
        return;
      }
    } else if this.checks % 2 == 0 && !VantorelUI_IsFocused() {
      VantorelUI_Emit("chars:open", VantorelCharacterWeb.State(system));
    }
    this.ArmCheck(system.GetGameInstance());
  }

  private func ArmCheck(game: GameInstance) {
    let check = new VantorelCharacterPageCheck();
    check.page = this;
    GameInstance.GetDelaySystem(game).DelayCallback(check, 0.5, false);
  }
}
