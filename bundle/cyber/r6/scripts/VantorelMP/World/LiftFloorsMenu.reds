module Vantorel.World

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiListRow
import Vantorel.Rp.UiStyle

// The list of a building's floors next to a lift: one row per floor, named "floor" + its place in
// the list; a click goes to the floor.
public class VantorelLiftFloorsMenu extends InGamePopup {
  private let floors: wref<VantorelLiftFloors>;
  // The floor's index in the lift floors' lists, per row.
  private let picks: array<Int32>;
  private let rows: array<ref<UiListRow>>;
  private let targets: array<ref<VantorelLiftFloorsRow>>;

  public static func Create(floors: ref<VantorelLiftFloors>, picks: array<Int32>, labels: array<String>) -> ref<VantorelLiftFloorsMenu> {
    let menu = new VantorelLiftFloorsMenu();
    menu.floors = floors;
    menu.picks = picks;
    menu.Build(labels);
    return menu;
  }

  public static func Height(count: Int32) -> Float {
    return 260.0 + 82.0 * Cast<Float>(count) + 120.0;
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

  protected cb func OnDetach() {
    let floors = this.floors;
    if IsDefined(floors) {
      floors.OnMenuClosed(this);
    }
  }

  public func Hover(row: Int32) {
    let i = 0;
    while i < ArraySize(this.rows) {
      this.rows[i].SetSelected(i == row);
      i += 1;
    }
    this.PlaySound(n"Button", n"OnHover");
  }

  // Closing lets the lift floors drop the menu: nothing of it is read after.
  public func Pick(row: Int32) {
    let floors = this.floors;
    let pick = this.picks[row];
    this.PlaySound(n"Button", n"OnPress");
    this.Close();
    if IsDefined(floors) {
      floors.Go(pick);
    }
  }

  // The panel 1200 wide at x 1320, centred on the 3840x2160 canvas.
  private func Build(labels: array<String>) {
    let height = VantorelLiftFloorsMenu.Height(ArraySize(labels));
    let panel = UiStyle.Panel(this.GetRootCompoundWidget(), 1320.0, (2160.0 - height) / 2.0, 1200.0, height, "Другие этажи", "LIFT CONTROL  FLOOR-LINK");
    let list = new inkVerticalPanel();
    list.Reparent(panel);
    CCStyle.Place(list, 50.0, 150.0, 1100.0, 82.0 * Cast<Float>(ArraySize(labels)));
    let i = 0;
    while i < ArraySize(labels) {
      let row = UiListRow.Create(list, StringToName("floor" + IntToString(i)), labels[i], 1100.0);
      let target = VantorelLiftFloorsRow.Create(this, i);
      row.root.RegisterToCallback(n"OnHoverOver", target, n"OnHover");
      row.root.RegisterToCallback(n"OnRelease", target, n"OnClick");
      ArrayPush(this.rows, row);
      ArrayPush(this.targets, target);
      i += 1;
    }
    let hint = UiStyle.Plain(panel, "Esc: закрыть", 30, UiStyle.Grey());
    CCStyle.Place(hint, 50.0, height - 100.0, 1100.0, 40.0);
  }
}

// One row's callbacks, with the row's place.
public class VantorelLiftFloorsRow extends IScriptable {
  private let menu: wref<VantorelLiftFloorsMenu>;
  private let row: Int32;

  public static func Create(menu: ref<VantorelLiftFloorsMenu>, row: Int32) -> ref<VantorelLiftFloorsRow> {
    let target = new VantorelLiftFloorsRow();
    target.menu = menu;
    target.row = row;
    return target;
  }

  protected cb func OnHover(evt: ref<inkPointerEvent>) -> Bool {
    let menu = this.menu;
    if IsDefined(menu) {
      menu.Hover(this.row);
    }
    return true;
  }

  protected cb func OnClick(evt: ref<inkPointerEvent>) -> Bool {
    let menu = this.menu;
    if IsDefined(menu) {
      menu.Pick(this.row);
    }
    return true;
  }
}
