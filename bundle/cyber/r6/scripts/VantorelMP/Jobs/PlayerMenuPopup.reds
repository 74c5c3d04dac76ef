module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// The player menu's ink popup: the target's name and status over the action rows, and beside
// them a form or the frisk answer.
public class VantorelPlayerMenuPopup extends VantorelMenuPopup {
  private let menu: wref<VantorelPlayerMenu>;
  // The form or the frisk answer; one at a time.
  private let side: ref<inkCanvas>;
  private let form: ref<VantorelPlayerForm>;
  private let first: ref<HubTextInput>;
  private let second: ref<HubTextInput>;

  public static func Create(menu: ref<VantorelPlayerMenu>, target: ref<VantorelNearPlayer>, items: array<ref<VantorelMenuItem>>, edge: String) -> ref<VantorelPlayerMenuPopup> {
    let popup = new VantorelPlayerMenuPopup();
    popup.menu = menu;
    popup.Build(target, items, edge);
    return popup;
  }

  // The target's faction (or "гражданский") and what holds for it, red while wanted.
  public static func Status(target: ref<VantorelNearPlayer>) -> String {
    let text = StrLen(target.faction) > 0 ? target.faction : "гражданский";
    if target.wanted > 0 {
      text += "   ·   РОЗЫСК " + IntToString(target.wanted) + "*";
    }
    if target.cuffed {
      text += "   ·   в наручниках";
    }
    if target.dead {
      text += "   ·   без сознания";
    }
    return text;
  }

  public func Pick(action: String) {
    let menu = this.menu;
    if !IsDefined(menu) {
      return;
    }
    if Equals(action, "send") {
      menu.Submit(this.form, this.first.GetText(), IsDefined(this.second) ? this.second.GetText() : "");
    } else {
      menu.Act(action);
    }
  }

  protected func Closed() {
    let menu = this.menu;
    if IsDefined(menu) {
      menu.OnClosed();
    }
  }

  public func ShowForm(form: ref<VantorelPlayerForm>) {
    this.form = form;
    let panel = this.NewSide(form.title);
    let info = UiStyle.Plain(panel, form.info, 34, UiStyle.Grey());
    info.SetWrapping(true, 1300.0);
    CCStyle.Place(info, 50.0, 130.0, 1300.0, 160.0);
    this.first = this.AddInput(panel, n"first", form.first, 12, 50.0, 330.0, 1300.0);
    this.second = form.HasReason() ? this.AddInput(panel, n"second", form.second, 120, 50.0, 450.0, 1300.0) : null;
    this.AddButton(panel, "send", "Отправить", 50.0, 600.0, 500.0);
  }

  public func ShowFrisk(lines: array<String>) {
    this.form = null;
    let panel = this.NewSide("ОБЫСК");
    if ArraySize(lines) == 0 {
      ArrayPush(lines, "Карманы пусты");
    }
    let y = 130.0;
    for line in lines {
      CCStyle.Place(UiStyle.Plain(panel, line, 38, UiStyle.Cyan()), 50.0, y, 1300.0, 56.0);
      y += 60.0;
    }
  }

  // The panel beside the rows, in place of the one before.
  private func NewSide(title: String) -> ref<inkCanvas> {
    let root = this.GetRootCompoundWidget();
    if IsDefined(this.side) {
      root.RemoveChild(this.side);
    }
    this.ForgetInputs();
    this.first = null;
    this.second = null;
    this.side = UiStyle.Panel(root, 1680.0, 300.0, 1400.0, 1600.0, title, "FORM 27-B  NCPD DATA");
    return this.side;
  }

  private func Build(target: ref<VantorelNearPlayer>, items: array<ref<VantorelMenuItem>>, edge: String) {
    let panel = UiStyle.Panel(this.GetRootCompoundWidget(), 300.0, 300.0, 1300.0, 1600.0, "", edge);
    let name = UiStyle.Plain(panel, target.name + "  #" + target.publicId, 60, UiStyle.Cyan());
    name.SetName(n"name");
    CCStyle.Place(name, 50.0, 50.0, 1200.0, 80.0);
    let status = UiStyle.Plain(panel, VantorelPlayerMenuPopup.Status(target), 34, target.wanted > 0 ? UiStyle.Red() : UiStyle.Grey());
    status.SetName(n"status");
    CCStyle.Place(status, 50.0, 140.0, 1200.0, 50.0);
    let list = new inkVerticalPanel();
    list.Reparent(panel);
    CCStyle.Place(list, 100.0, 220.0, 1100.0, 1300.0);
    for item in items {
      if StrLen(item.action) > 0 {
        this.AddRow(list, item.action, item.label, 1100.0);
      } else {
        let caption = UiStyle.Text(list, item.label, 30, UiStyle.Red(), n"Semi-Bold");
        caption.SetSize(new Vector2(1100.0, 56.0));
        caption.SetMargin(new inkMargin(0.0, 20.0, 0.0, 0.0));
      }
    }
  }
}
