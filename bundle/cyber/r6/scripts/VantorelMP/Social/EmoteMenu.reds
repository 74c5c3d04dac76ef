module Vantorel.Social

import Vantorel.Characters.CCStyle
import Vantorel.Rp.SocialUi
import Vantorel.Rp.UiListRow
import Vantorel.Rp.UiStyle

// The ink pose menu, when the page is not there: the groups in a column on the left, the group's
// poses on the right (the running one in yellow with the wave icon), "Встать" at the bottom left.
// Rows are named "group" + index, "pose" + index within the group and "stand".
public class VantorelEmoteMenu extends InGamePopup {
  private let system: wref<VantorelEmoteSystem>;
  private let panel: ref<inkCanvas>;
  private let title: ref<inkText>;
  private let poseList: ref<inkVerticalPanel>;
  private let rows: array<ref<UiListRow>>;
  private let targets: array<ref<VantorelEmoteMenuRow>>;
  // The ids of the shown group's poses, by row.
  private let poseIds: array<String>;

  public static func Create(system: ref<VantorelEmoteSystem>) -> ref<VantorelEmoteMenu> {
    let menu = new VantorelEmoteMenu();
    menu.system = system;
    menu.Build(system.LastGroup());
    return menu;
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
    let system = this.system;
    if IsDefined(system) {
      system.OnMenuClosed(this);
    }
  }

  // Exactly the hovered row is selected.
  public func Hover(row: ref<UiListRow>) {
    for shown in this.rows {
      shown.SetSelected(shown == row);
    }
    this.PlaySound(n"Button", n"OnHover");
  }

  public func PickGroup(group: Int32) {
    let system = this.system;
    if IsDefined(system) {
      system.SetLastGroup(group);
    }
    this.ShowGroup(group);
  }

  // Closing lets the system drop the menu before the pose starts.
  public func PickPose(index: Int32) {
    let system = this.system;
    let id = this.poseIds[index];
    this.Close();
    if IsDefined(system) {
      system.PlayLocal(id);
    }
  }

  public func Stand() {
    let system = this.system;
    this.Close();
    if IsDefined(system) {
      system.StopLocal(true);
    }
  }

  // The 1560x1460 panel at (1980, 300) on the 3840x2160 canvas.
  private func Build(group: Int32) {
    this.panel = UiStyle.Panel(this.GetRootCompoundWidget(), 1980.0, 300.0, 1560.0, 1460.0, "Позы и эмоции", "BODY.CTRL  WORKSPOT LINK");
    let groups = new inkVerticalPanel();
    groups.Reparent(this.panel);
    CCStyle.Place(groups, 50.0, 130.0, 520.0, 82.0 * Cast<Float>(VantorelEmoteDefs.GroupCount()));
    let names = VantorelEmoteDefs.GroupNames();
    let i = 0;
    while i < ArraySize(names) {
      let row = this.AddRow(groups, StringToName("group" + IntToString(i)), names[i], 520.0, 0, i);
      CCStyle.Place(SocialUi.Icon(row.root, VantorelEmoteDefs.GroupIcon(i), 48.0, UiStyle.Cyan()), 450.0, 14.0, 48.0, 48.0);
      i += 1;
    }
    CCStyle.Place(CCStyle.Rect(this.panel, UiStyle.Red(), 0.6), 600.0, 130.0, 3.0, 1200.0);
    this.title = UiStyle.Text(this.panel, "", 30, UiStyle.Red(), n"Semi-Bold");
    CCStyle.Place(this.title, 640.0, 120.0, 870.0, 40.0);
    let stand = new inkCanvas();
    stand.Reparent(this.panel);
    CCStyle.Place(stand, 50.0, 1280.0, 520.0, 82.0);
    let standRow = this.AddRow(stand, n"stand", "Встать", 520.0, 2, 0);
    standRow.label.SetTintColor(UiStyle.Red());
    CCStyle.Place(SocialUi.Icon(standRow.root, n"stop", 48.0, UiStyle.Red()), 450.0, 14.0, 48.0, 48.0);
    let hint = UiStyle.Plain(this.panel, "Любое движение завершает позу", 28, UiStyle.Grey());
    CCStyle.Place(hint, 640.0, 1300.0, 870.0, 40.0);
    this.ShowGroup(group);
  }

  // The group's name as the title and its poses as rows 870 wide.
  private func ShowGroup(group: Int32) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    this.title.SetText(VantorelEmoteDefs.GroupNames()[group]);
    if IsDefined(this.poseList) {
      this.DropPoseRows();
      this.panel.RemoveChild(this.poseList);
    }
    this.poseList = new inkVerticalPanel();
    this.poseList.Reparent(this.panel);
    let current = system.CurrentLocal();
    ArrayClear(this.poseIds);
    for def in system.Defs() {
      if def.group != group {
        continue;
      }
      let index = ArraySize(this.poseIds);
      let row = this.AddRow(this.poseList, StringToName("pose" + IntToString(index)), def.label, 870.0, 1, index);
      ArrayPush(this.poseIds, def.id);
      if Equals(def.id, current) {
        row.label.SetTintColor(UiStyle.Yellow());
        CCStyle.Place(SocialUi.Icon(row.root, n"wave", 48.0, UiStyle.Yellow()), 800.0, 14.0, 48.0, 48.0);
      }
    }
    CCStyle.Place(this.poseList, 640.0, 180.0, 870.0, 82.0 * Cast<Float>(ArraySize(this.poseIds)));
  }

  // The rows of the poses shown so far leave the hover list.
  private func DropPoseRows() {
    let i = ArraySize(this.targets) - 1;
    while i >= 0 {
      if this.targets[i].IsPose() {
        ArrayErase(this.targets, i);
        ArrayErase(this.rows, i);
      }
      i -= 1;
    }
  }

  // kind: 0 a group, 1 a pose, 2 "Встать".
  private func AddRow(parent: ref<inkCompoundWidget>, name: CName, text: String, width: Float, kind: Int32, index: Int32) -> ref<UiListRow> {
    let row = UiListRow.Create(parent, name, text, width);
    let target = VantorelEmoteMenuRow.Create(this, row, kind, index);
    row.root.RegisterToCallback(n"OnHoverOver", target, n"OnHover");
    row.root.RegisterToCallback(n"OnRelease", target, n"OnClick");
    ArrayPush(this.rows, row);
    ArrayPush(this.targets, target);
    return row;
  }
}

// One row's callbacks: what it is and its place.
public class VantorelEmoteMenuRow extends IScriptable {
  private let menu: wref<VantorelEmoteMenu>;
  private let row: wref<UiListRow>;
  private let kind: Int32;
  private let index: Int32;

  public static func Create(menu: ref<VantorelEmoteMenu>, row: ref<UiListRow>, kind: Int32, index: Int32) -> ref<VantorelEmoteMenuRow> {
    let target = new VantorelEmoteMenuRow();
    target.menu = menu;
    target.row = row;
    target.kind = kind;
    target.index = index;
    return target;
  }

  public func IsPose() -> Bool {
    return this.kind == 1;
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
    if !IsDefined(menu) {
      return true;
    }
    if this.kind == 0 {
      menu.PickGroup(this.index);
    } else if this.kind == 1 {
      menu.PickPose(this.index);
    } else {
      menu.Stand();
    }
    return true;
  }
}
