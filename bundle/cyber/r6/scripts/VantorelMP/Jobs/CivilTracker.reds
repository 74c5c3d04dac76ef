module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle
import Vantorel.Rp.VantorelMinimapShape

// The civil job's tracker: its texts, which the HUD page reads too, and the ink plate at the top
// right of the HUD layer, made on first need.
public class VantorelCivilTracker {
  private let root: ref<inkCanvas>;
  private let title: ref<inkText>;
  private let label: ref<inkText>;
  private let info: ref<inkText>;

  // A job or a taxi order.
  public static func On(system: ref<VantorelCivilSystem>) -> Bool {
    return StrLen(system.job) > 0 || system.taxiState != 0;
  }

  // The HUD page's title: the job with its level, or the taxi order.
  public static func Title(system: ref<VantorelCivilSystem>) -> String {
    if StrLen(system.job) == 0 {
      return system.taxiState != 0 ? "Такси" : "";
    }
    let skill = system.SkillOf(system.job);
    return VantorelCivilTexts.JobName(system.job) + (IsDefined(skill) ? ", уровень " + IntToString(skill.level) : "");
  }

  // The plate's title; the plate writes it in upper case.
  public static func PlateTitle(system: ref<VantorelCivilSystem>) -> String {
    if StrLen(system.job) == 0 {
      return system.taxiState != 0 ? "ТАКСИ" : "";
    }
    let skill = system.SkillOf(system.job);
    return VantorelCivilTexts.JobName(system.job) + (IsDefined(skill) ? "  ·  УР. " + IntToString(skill.level) : "");
  }

  public static func Label(system: ref<VantorelCivilSystem>) -> String {
    if StrLen(system.job) == 0 {
      return system.taxiText;
    }
    if StrLen(system.label) > 0 {
      return system.label;
    }
    switch system.job {
      case "courier": return "Возьмите заказ в оптике, «Работа»";
      case "taxi": return "Ожидание вызова, " + IntToString(ArraySize(system.calls)) + " в очереди";
      case "mechanic": return "/civ repair ID цена у машины клиента";
    }
    return "";
  }

  // The way to the target (or the bags left), the time left and the server's info.
  public static func Info(system: ref<VantorelCivilSystem>, at: Vector4) -> String {
    if StrLen(system.job) == 0 {
      return system.meter;
    }
    let parts: array<String>;
    if Equals(system.job, "trash") && system.stage == 1 {
      ArrayPush(parts, "Мешков на карте: " + IntToString(ArraySize(system.bags)));
    } else {
      if system.hasTarget {
        ArrayPush(parts, VantorelCivilTexts.Distance(Vector4.Distance(at, system.target)));
      }
    }
    if system.deadline > 0.0 {
      ArrayPush(parts, system.IsLate() ? "опоздание" : VantorelCivilTexts.Clock(system.SecondsLeft()));
    }
    ArrayPush(parts, system.info);
    return VantorelCivilTexts.Joined(parts);
  }

  // The plate shows the texts while tracking, unless the page draws them.
  public func Update(system: ref<VantorelCivilSystem>, at: Vector4, ink: Bool) {
    if !ink || !VantorelCivilTracker.On(system) {
      this.Hide();
      return;
    }
    if !IsDefined(this.root) {
      this.Build();
    }
    if !IsDefined(this.root) {
      return;
    }
    this.root.SetMargin(new inkMargin(0.0, VantorelMinimapShape.Enabled() ? 760.0 : 560.0, 80.0, 0.0));
    this.title.SetText(VantorelCivilTracker.PlateTitle(system));
    this.label.SetText(VantorelCivilTracker.Label(system));
    this.info.SetText(VantorelCivilTracker.Info(system, at));
    this.root.SetVisible(true);
  }

  public func Hide() {
    if IsDefined(this.root) {
      this.root.SetVisible(false);
    }
  }

  private func Build() {
    let layer = GameInstance.GetInkSystem().GetLayer(n"inkHUDLayer");
    if !IsDefined(layer) {
      return;
    }
    let root = new inkCanvas();
    root.SetName(n"VantorelCivilTracker");
    root.SetAnchor(inkEAnchor.TopRight);
    root.SetAnchorPoint(new Vector2(1.0, 0.0));
    root.SetSize(new Vector2(620.0, 150.0));
    root.SetInteractive(false);
    root.Reparent(layer.GetVirtualWindow());
    CCStyle.Cell(root, n"cell_bg", UiStyle.Ink(), 0.6);
    CCStyle.Place(CCStyle.Rect(root, UiStyle.Yellow(), 0.9), 0.0, 0.0, 6.0, 150.0);
    this.title = UiStyle.Text(root, "", 30, UiStyle.Yellow(), n"Semi-Bold");
    CCStyle.Place(this.title, 24.0, 8.0, 580.0, 40.0);
    this.label = UiStyle.Plain(root, "", 28, UiStyle.Cyan());
    CCStyle.Place(this.label, 24.0, 54.0, 580.0, 40.0);
    this.info = UiStyle.Plain(root, "", 26, CCStyle.White());
    CCStyle.Place(this.info, 24.0, 100.0, 580.0, 36.0);
    this.root = root;
  }
}
