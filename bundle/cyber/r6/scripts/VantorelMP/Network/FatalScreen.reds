module Vantorel.Network.Managers

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// The popup that ends a session: the reason, a hint and the one way out, the quit button.
// Escape does not close it: there is no way back into the session.
public class VantorelFatalScreen extends InGamePopup {
  private let text: String;
  private let open: Bool;
  private let button: ref<SimpleButton>;

  public static func Create(text: String) -> ref<VantorelFatalScreen> {
    let popup = new VantorelFatalScreen();
    popup.text = text;
    popup.Build();
    return popup;
  }

  public func IsOpen() -> Bool {
    return this.open;
  }

  public func UseCursor() -> Bool {
    return true;
  }

  public func IsBlocking() -> Bool {
    return true;
  }

  public func UseVignette() -> Bool {
    return false;
  }

  protected cb func OnAttach() {
    this.open = true;
  }

  protected cb func OnDetach() {
    this.open = false;
  }

  protected cb func OnActionRelease(evt: ref<inkPointerEvent>) -> Bool {
    return evt.IsAction(n"cancel") || evt.IsAction(n"back");
  }

  protected cb func OnQuitClick(evt: ref<inkPointerEvent>) -> Bool {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.QuitGame();
    }
    return true;
  }

  // On the 3840x2160 canvas: the shade, then the centred panel with its texts and the button.
  private func Build() {
    let root = this.GetRootCompoundWidget();
    CCStyle.Place(CCStyle.Rect(root, UiStyle.Ink(), 0.92), 0.0, 0.0, 3840.0, 2160.0);
    let panel = UiStyle.Panel(root, 1020.0, 700.0, 1800.0, 760.0, "Связь прервана", "NETWATCH  LINK TERMINATED");
    let reason = UiStyle.Plain(panel, this.text, 44, UiStyle.Cyan());
    CCStyle.Place(reason, 50.0, 140.0, 1700.0, 360.0);
    reason.SetWrapping(true, 1700.0);
    let hint = UiStyle.Plain(panel, "Продолжить игру без сервера нельзя. Перезапустите игру через лаунчер Vantorel.", 30, UiStyle.Grey());
    CCStyle.Place(hint, 50.0, 500.0, 1700.0, 60.0);
    this.button = CCStyle.Button(panel, n"quit", "Выйти", 520.0);
    this.button.GetRootWidget().SetMargin(new inkMargin(1230.0, 600.0, 0.0, 0.0));
    this.button.RegisterToCallback(n"OnRelease", this, n"OnQuitClick");
  }
}
