module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiListRow
import Vantorel.Rp.UiStyle

// The faction menus' popup in the 4K canvas: blocking, with the cursor, no dimming or blur, the
// modal input context while it shows. Each row and button names an action that the menu
// handles in Pick; the rows of a list select as the pointer goes over them.
public abstract class VantorelMenuPopup extends InGamePopup {
  protected let rows: array<ref<UiListRow>>;
  protected let inputs: array<ref<HubTextInput>>;
  // Callback targets live as long as the popup.
  private let targets: array<ref<VantorelMenuTarget>>;
  private let modal: Bool;
  // Closed before it attached: it leaves as soon as it comes.
  private let dismissed: Bool;

  public func UseCursor() -> Bool {
    return true;
  }

  public func IsBlocking() -> Bool {
    return true;
  }

  public func UseVignette() -> Bool {
    return false;
  }

  public func UseBackgroundBlur() -> Bool {
    return false;
  }

  public func GetInputContext() -> CName {
    return n"ModalPopup";
  }

  // The menu handles the row's or button's action.
  public func Pick(action: String) {}

  // The popup left the screen; the menu forgets it.
  protected func Closed() {}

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
    this.modal = true;
    GameInstance.GetUISystem(GetGameInstance()).PushGameContext(UIGameContext.ModalPopup);
  }

  protected cb func OnDetach() {
    if this.modal {
      this.modal = false;
      GameInstance.GetUISystem(GetGameInstance()).PopGameContext(UIGameContext.ModalPopup);
    }
    this.dismissed = true;
    this.Closed();
  }

  public func Hover(row: Int32) {
    let i = 0;
    while i < ArraySize(this.rows) {
      this.rows[i].SetSelected(i == row);
      i += 1;
    }
  }

  // A list row named after its action; the first row of a list starts selected.
  protected func AddRow(list: ref<inkCompoundWidget>, action: String, text: String, width: Float) -> ref<UiListRow> {
    let row = UiListRow.Create(list, StringToName(action), text, width);
    let target = this.Target(action, ArraySize(this.rows));
    row.root.RegisterToCallback(n"OnHoverOver", target, n"OnHover");
    row.root.RegisterToCallback(n"OnRelease", target, n"OnClick");
    row.SetSelected(ArraySize(this.rows) == 0);
    ArrayPush(this.rows, row);
    return row;
  }

  protected func AddButton(parent: ref<inkCompoundWidget>, action: String, text: String, x: Float, y: Float, width: Float) -> ref<SimpleButton> {
    let button = CCStyle.Button(parent, StringToName(action), text, width);
    button.GetRootWidget().SetMargin(new inkMargin(x, y, 0.0, 0.0));
    button.RegisterToCallback(n"OnRelease", this.Target(action, -1), n"OnClick");
    return button;
  }

  protected func AddInput(parent: ref<inkCompoundWidget>, name: CName, hint: String, limit: Int32, x: Float, y: Float, width: Float) -> ref<HubTextInput> {
    let input = CCStyle.Input(parent, name, hint, limit, width);
    input.GetRootWidget().SetMargin(new inkMargin(x, y, 0.0, 0.0));
    ArrayPush(this.inputs, input);
    return input;
  }

  // The inputs of a part of the popup that was taken down.
  protected func ForgetInputs() {
    ArrayClear(this.inputs);
  }

  private func Target(action: String, row: Int32) -> ref<VantorelMenuTarget> {
    let target = VantorelMenuTarget.Create(this, action, row);
    ArrayPush(this.targets, target);
    return target;
  }
}

// One row's or button's callbacks: its action and, for a list row, its place.
public class VantorelMenuTarget extends IScriptable {
  private let popup: wref<VantorelMenuPopup>;
  private let action: String;
  private let row: Int32;

  public static func Create(popup: ref<VantorelMenuPopup>, action: String, row: Int32) -> ref<VantorelMenuTarget> {
    let target = new VantorelMenuTarget();
    target.popup = popup;
    target.action = action;
    target.row = row;
    return target;
  }

  protected cb func OnHover(evt: ref<inkPointerEvent>) -> Bool {
    let popup = this.popup;
    if IsDefined(popup) && this.row >= 0 {
      popup.Hover(this.row);
    }
    return true;
  }

  protected cb func OnClick(evt: ref<inkPointerEvent>) -> Bool {
    let popup = this.popup;
    if IsDefined(popup) {
      popup.Pick(this.action);
    }
    return true;
  }
}
