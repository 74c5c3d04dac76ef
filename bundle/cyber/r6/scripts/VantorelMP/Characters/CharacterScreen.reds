module Vantorel.Characters

// The ink character screen over the running world: the list of the account's characters and the
// creation form, drawn from the system's state. No key closes it: only a choice of character, or
// the system, does.
public class VantorelCharacterScreen extends InGamePopup {
  private let system: wref<VantorelCharacterSystem>;
  // Closed before it attached: it leaves as soon as it shows.
  private let dismissed: Bool;
  // Shown: the UI context is pushed and the mouse is heard until the screen leaves.
  private let contextPushed: Bool;
  // The left button went down on the turn zone and is still held.
  private let turning: Bool;
  private let heading: ref<inkText>;
  private let list: ref<VantorelCharacterList>;
  private let form: ref<VantorelCharacterForm>;

  public static func Create(system: ref<VantorelCharacterSystem>) -> ref<VantorelCharacterScreen> {
    let screen = new VantorelCharacterScreen();
    screen.system = system;
    screen.Build();
    return screen;
  }

  // The cursor is the popup's own.
  public func UseCursor() -> Bool {
    return true;
  }

  public func IsBlocking() -> Bool {
    return true;
  }

  public func UseVignette() -> Bool {
    return false;
  }

  public func UseTimeDilation() -> Bool {
    return false;
  }

  public func UseBackgroundBlur() -> Bool {
    return false;
  }

  public func GetInputContext() -> CName {
    return n"ModalPopup";
  }

  // A name that no key carries.
  public func GetCloseAction() -> CName {
    return n"vantorel_none";
  }

  protected cb func OnActionRelease(evt: ref<inkPointerEvent>) -> Bool {
    return true;
  }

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
    let game = GetGameInstance();
    GameInstance.GetUISystem(game).PushGameContext(UIGameContext.ModalPopup);
    this.contextPushed = true;
    let callbacks = GameInstance.GetCallbackSystem(game);
    callbacks.RegisterCallback(n"Input/Axis", this, n"OnAxis");
    callbacks.RegisterCallback(n"Input/Key", this, n"OnKey");
    this.Refresh();
    let system = this.system;
    if IsDefined(system) {
      system.OnScreenShown(this);
    }
  }

  protected cb func OnDetach() {
    if this.contextPushed {
      this.contextPushed = false;
      let game = GetGameInstance();
      GameInstance.GetUISystem(game).PopGameContext(UIGameContext.ModalPopup);
      let callbacks = GameInstance.GetCallbackSystem(game);
      callbacks.UnregisterCallback(n"Input/Axis", this);
      callbacks.UnregisterCallback(n"Input/Key", this);
    }
    this.turning = false;
    let system = this.system;
    if IsDefined(system) {
      system.OnScreenClosed(this);
    }
  }

  // The turn zone of the list: a left press on it starts turning the figure.
  public func WatchTurnZone(zone: ref<inkWidget>) {
    zone.RegisterToCallback(n"OnPress", this, n"OnTurnPress");
  }

  protected cb func OnTurnPress(evt: ref<inkPointerEvent>) -> Bool {
    if evt.IsAction(n"click") {
      this.turning = true;
    }
    return true;
  }

  private cb func OnKey(evt: ref<KeyInputEvent>) {
    if Equals(evt.GetKey(), EInputKey.IK_LeftMouse) && Equals(evt.GetAction(), EInputAction.IACT_Release) {
      this.turning = false;
    }
  }

  // While the button is held, the horizontal moves of the mouse turn the figure.
  private cb func OnAxis(evt: ref<AxisInputEvent>) {
    let system = this.system;
    if this.turning && Equals(evt.GetKey(), EInputKey.IK_MouseX) && IsDefined(system) {
      system.RotatePreview(evt.GetValue() * 0.6);
    }
  }

  // Draws the list or the form, with its status, as the system has them now.
  public func Refresh() {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    let formOpen = system.formOpen;
    this.heading.SetText(formOpen ? "Создание персонажа" : "Выбор персонажа");
    this.list.root.SetVisible(!formOpen);
    this.form.root.SetVisible(formOpen);
    // The form also learns that it closed: its inputs are filled anew when it opens again.
    this.form.Refresh();
    if !formOpen {
      this.list.Refresh();
    }
  }

  // The frame both pages share on the 3840x2160 canvas: the shade, the panel with its red edge,
  // the brand and the page heading over its line.
  private func Build() {
    let root = this.GetRootCompoundWidget();
    CCStyle.Place(CCStyle.Rect(root, CCStyle.Ink(), 0.3), 0.0, 0.0, 3840.0, 2160.0);
    CCStyle.Place(CCStyle.Rect(root, CCStyle.Ink(), 0.92), 0.0, 0.0, 1640.0, 2160.0);
    CCStyle.Place(CCStyle.Rect(root, CCStyle.Red(), 1.0), 1640.0, 0.0, 4.0, 2160.0);
    CCStyle.Place(CCStyle.Text(root, "VANTOREL VOVEZAZID ER", 40, CCStyle.Red(), n"Medium"), 160.0, 120.0, 1320.0, 50.0);
    this.heading = CCStyle.Text(root, "", 104, CCStyle.Red(), n"Semi-Bold");
    this.heading.SetName(n"heading");
    CCStyle.Place(this.heading, 160.0, 180.0, 1320.0, 130.0);
    CCStyle.Place(CCStyle.Rect(root, CCStyle.Red(), 1.0), 160.0, 330.0, 1320.0, 2.0);
    CCStyle.Place(CCStyle.Rect(root, CCStyle.Red(), 1.0), 160.0, 322.0, 60.0, 10.0);
    let system = this.system;
    this.list = VantorelCharacterList.Create(root, this, system);
    this.form = VantorelCharacterForm.Create(root, this, system);
  }
}
