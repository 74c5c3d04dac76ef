module Vantorel.Characters

// The ink character screen over the running world. For now it only holds the screen's place in
// the session: it reports to the system when it shows and when it closes; the list, the wizard's
// form and the dossier are drawn into it later.
public class VantorelCharacterScreen extends InGamePopup {
  private let system: wref<VantorelCharacterSystem>;
  // Closed before it attached: it leaves as soon as it shows.
  private let dismissed: Bool;

  public static func Create(system: ref<VantorelCharacterSystem>) -> ref<VantorelCharacterScreen> {
    let screen = new VantorelCharacterScreen();
    screen.system = system;
    return screen;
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

  public func GetInputContext() -> CName {
    return n"ModalPopup";
  }

  // No key closes it: only a choice of character, or the system, does.
  protected cb func OnActionRelease(evt: ref<inkPointerEvent>) -> Bool {
    return true;
  }

  // Draws the system's state again.
  public func Refresh() {}

  public func Dismiss() {
    this.dismissed = true;
    if this.IsAttached() {
      this.Close();
    }
  }

  protected cb func OnAttach() {
    if this.dismissed {
      this.Close();
      return;
    }
    let system = this.system;
    if IsDefined(system) {
      system.OnScreenShown(this);
    }
  }

  protected cb func OnDetach() {
    let system = this.system;
    if IsDefined(system) {
      system.OnScreenClosed(this);
    }
  }
}
